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

std::string missing_protocol_notice(std::string_view missing, std::string_view needed_for) {
    return std::string(XWAYLAND_WORKS) + " This compositor offers no " + std::string(missing) +
           ", which Zentrivo needs " + std::string(needed_for) +
           ", so Wayland applications do not react to it.";
}

} // namespace

BackendChoice choose_desktop_backend(const SessionEnvironment& session,
                                     const std::optional<std::vector<std::string>>& globals) {
    if (!session.wayland_display || !globals) {
        return {DesktopBackend::x11, wayland_session_notice(session)};
    }
    const bool layer_shell = offers(*globals, LAYER_SHELL_INTERFACE);
    const bool pointer = offers(*globals, WLR_VIRTUAL_POINTER_INTERFACE) ||
                         offers(*globals, KDE_FAKE_INPUT_INTERFACE);
    if (layer_shell && pointer) {
        return {DesktopBackend::wayland, std::nullopt};
    }
    if (!layer_shell && !pointer) {
        // GNOME: no client may put a window above the others or move the pointer.
        return {DesktopBackend::x11,
                std::string(XWAYLAND_WORKS) +
                    " This desktop lets no program show an overlay over Wayland applications "
                    "or move the pointer over them, so they do not react to Zentrivo."};
    }
    if (!layer_shell) {
        return {DesktopBackend::x11, missing_protocol_notice(LAYER_SHELL_INTERFACE,
                                                             "to show the overlay above windows")};
    }
    return {DesktopBackend::x11,
            missing_protocol_notice(std::string(WLR_VIRTUAL_POINTER_INTERFACE) + " and no " +
                                        std::string(KDE_FAKE_INPUT_INTERFACE),
                                    "to move the pointer")};
}

} // namespace zentrivo::linux_desktop
