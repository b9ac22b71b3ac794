#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/keyboard_hook.h"
#include "platform/linux/evdev/evdev_input_observer.h"
#include "platform/linux/wayland/forwarded_keyboard_hook.h"

namespace zentrivo::linux_desktop {

// The keyboard hook on Wayland. Where the user may read the input devices (the "input" group) it
// is the evdev observer, which sees the Left Shift tap, the keys typed to the overlay and the
// mouse's buttons; otherwise it is the keys the program forwards itself: the overlay's, and the
// tap that the compositor's binding hands over. Exactly one of them feeds the handler, because
// the observer also sees every key the overlay receives, and a key decided twice would move the
// selection twice.
class WaylandKeyboardHook final : public KeyboardHookBackend {
public:
    explicit WaylandKeyboardHook(std::filesystem::path input_directory = EVDEV_INPUT_DIRECTORY);

    // Hook thread: starts the observer, or takes the forwarded keys when it cannot start, and
    // says on standard error which of them the tap comes from.
    Status install(KeyEventHandler& handler) override;
    std::string start_timed_out_text() const override;
    void pump_messages() override;
    // The layer surface's exclusive keyboard suppresses the keys: nothing to grab.
    void capture_changed(bool) noexcept override {}

    // Any thread: a key the program received itself. Dropped while the observer reads the
    // devices, which saw the same key.
    void forward_key(KeyMessage message, std::uint32_t virtual_key) noexcept;
    // Any thread: a mouse event the compositor's binding reported; dropped likewise.
    void forward_mouse(MouseMessage message) noexcept;
    bool observes_devices() const noexcept { return observing_.load(); }
    // Any thread: makes `pump_messages` return.
    void stop() noexcept;

private:
    EvdevInputObserver observer_;
    ForwardedKeyboardHook forwarded_;
    std::atomic<bool> observing_{false};
};

} // namespace zentrivo::linux_desktop
