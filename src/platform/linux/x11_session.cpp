/*
 * Takes a snapshot of the environment variables that describe the session, and words the messages
 * for the user from it. The texts depend on the snapshot alone, not on the live environment.
 */
#include "platform/linux/x11_session.h"

#include <cstdlib>

namespace zentrivo::linux_desktop {
namespace {

// An empty variable counts as unset, so "DISPLAY=" is treated as no display.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace

SessionEnvironment SessionEnvironment::of_this_process() {
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("XDG_SESSION_TYPE")};
}

bool SessionEnvironment::is_wayland() const {
    // Both signs are required: a Wayland socket name without the matching session type is not
    // enough.
    return wayland_display.has_value() && session_type == "wayland";
}

std::optional<std::string> wayland_session_notice(const SessionEnvironment& session) {
    if (!session.is_wayland()) {
        return std::nullopt;
    }
    return "This is a Wayland session: Zentrivo works with X11 applications only, and cannot see "
           "keys typed into Wayland applications nor move the pointer over them.";
}

std::string no_x_display_text(const SessionEnvironment& session) {
    // A display that is set means opening it failed, so its name is reported first, even under
    // Wayland.
    if (session.display) {
        return "Unable to open the X display \"" + *session.display +
               "\"; Zentrivo needs an X11 session or XWayland";
    }
    if (session.is_wayland()) {
        return "This Wayland session offers no X display (DISPLAY is not set; is XWayland "
               "switched off?), and Zentrivo works through X11 only";
    }
    return "No X display is set (DISPLAY is empty); Zentrivo needs an X11 session";
}

} // namespace zentrivo::linux_desktop
