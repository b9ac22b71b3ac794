/*
 * Settles at install which of two key sources feeds the handler, then routes later calls by that
 * choice. The choice lives in one atomic flag, because the hook thread sets it while other threads
 * read it when they forward input.
 */
#include "platform/linux/wayland/wayland_keyboard_hook.h"

#include <cstdio>
#include <utility>

namespace zentrivo::linux_desktop {

WaylandKeyboardHook::WaylandKeyboardHook(std::filesystem::path input_directory)
    : observer_(std::move(input_directory)) {}

Status WaylandKeyboardHook::install(KeyEventHandler& handler) {
    const Status observed = observer_.install(handler);
    // The observer's failure is not returned: it only leads to the second source, and its text is
    // printed below as the reason.
    if (observed) {
        observing_.store(true);
        std::fprintf(stderr, "Zentrivo reads the Left Shift tap from the input devices.\n");
        return success();
    }
    // Installing fails only when both sources do, with this one's error.
    if (Status forwarded = forwarded_.install(handler); !forwarded) {
        return forwarded;
    }
    std::fprintf(stderr,
                 "%s; the Left Shift tap comes from the compositor's binding "
                 "(its IPC, its D-Bus call or zentrivo-activate).\n",
                 observed.error().c_str());
    return success();
}

std::string WaylandKeyboardHook::start_timed_out_text() const {
    return observing_.load() ? observer_.start_timed_out_text() : forwarded_.start_timed_out_text();
}

void WaylandKeyboardHook::pump_messages() {
    if (observing_.load()) {
        observer_.pump_messages();
    } else {
        forwarded_.pump_messages();
    }
}

// Both are told to stop, so the call does not depend on the choice having been made yet.
void WaylandKeyboardHook::stop() noexcept {
    observer_.stop();
    forwarded_.stop();
}

void WaylandKeyboardHook::forward_key(KeyMessage message, std::uint32_t virtual_key) noexcept {
    if (!observing_.load()) {
        forwarded_.forward_key(message, virtual_key);
    }
}

void WaylandKeyboardHook::forward_mouse(MouseMessage message) noexcept {
    if (!observing_.load()) {
        forwarded_.forward_mouse(message);
    }
}

} // namespace zentrivo::linux_desktop
