/*
 * Decides between X11 and Wayland from two capabilities, an overlay layer and a way to move the
 * pointer, looked up by name in the compositor's list of globals. Wayland is chosen when both are
 * there; otherwise the result is X11 with text explaining the loss. That text comes in two forms:
 * a notice for the user, and a bare statement of what is missing, which can be passed to the last
 * function to explain why no fallback exists.
 */
#include "platform/linux/wayland/desktop_backend_choice.h"

#include <algorithm>

namespace zentrivo::linux_desktop {
namespace {

bool offers(const std::vector<std::string>& globals, std::string_view interface) {
    return std::find(globals.begin(), globals.end(), interface) != globals.end();
}

constexpr std::string_view XWAYLAND_WORKS =
    "Zentrivo works through Xwayland: the overlay, its keys and the pointer reach X11 "
    "applications.";

// Returns a sentence without its final period, because callers continue it with a comma or a
// semicolon.
std::string lacking(std::string_view missing, std::string_view needed_for) {
    return "This compositor offers no " + std::string(missing) + ", which Zentrivo needs " +
           std::string(needed_for);
}

BackendChoice on_xwayland(std::string notice, std::string missing_protocols) {
    return {DesktopBackend::x11, std::move(notice), std::move(missing_protocols)};
}

} // namespace

BackendChoice choose_desktop_backend(const SessionEnvironment& session,
                                     const std::optional<std::vector<std::string>>& globals) {
    // An absent list means no compositor answered, which differs from an empty list: the empty one
    // goes on and is reported as lacking both capabilities.
    if (!session.wayland_display || !globals) {
        return {DesktopBackend::x11, wayland_session_notice(session), std::nullopt};
    }
    const bool layer_shell = offers(*globals, LAYER_SHELL_INTERFACE);
    // Either pointer protocol is enough, so a compositor offering just KWin's fake input passes as
    // well as one with the wlroots pointer.
    const bool pointer = offers(*globals, WLR_VIRTUAL_POINTER_INTERFACE) ||
                         offers(*globals, KWIN_FAKE_INPUT_INTERFACE);
    if (layer_shell && pointer) {
        return {DesktopBackend::wayland, std::nullopt, std::nullopt};
    }
    const std::string pointer_protocols = std::string(WLR_VIRTUAL_POINTER_INTERFACE) + " or " +
                                          std::string(KWIN_FAKE_INPUT_INTERFACE);
    if (!layer_shell && !pointer) {
        // GNOME: no client may put a window above the others or move the pointer.
        return on_xwayland(
            std::string(XWAYLAND_WORKS) +
                " This desktop lets no program show an overlay over Wayland applications or "
                "move the pointer over them, so they do not react to Zentrivo.",
            lacking(std::string(LAYER_SHELL_INTERFACE) + " and no " + pointer_protocols,
                    "to show the overlay above windows and to move the pointer"));
    }
    // Exactly one capability is missing from here on, so testing the layer shell settles which.
    // With the layer shell present and no pointer protocol, the text names both pointer interfaces
    // joined by "or".
    const std::string missing =
        !layer_shell ? lacking(LAYER_SHELL_INTERFACE, "to show the overlay above windows")
                     : lacking(pointer_protocols, "to move the pointer");
    return on_xwayland(std::string(XWAYLAND_WORKS) + " " + missing +
                           ", so Wayland applications do not react to it.",
                       missing);
}

std::string no_fallback_text(const std::string& missing_protocols,
                             const SessionEnvironment& session) {
    // A display that is set is reported as one that cannot be opened, without trying it here, so
    // call this after opening it has failed.
    const std::string display = session.display
                                    ? "the X display \"" + *session.display + "\" cannot be opened"
                                    : "this session has no X display (DISPLAY is not set)";
    return missing_protocols + "; without it Zentrivo runs on X11 through Xwayland, and " +
           display + ".";
}

} // namespace zentrivo::linux_desktop
