#pragma once

#include <optional>
#include <string>

namespace zentrivo::linux_desktop {

// The part of the environment that says which display server the program was started under.
// Zentrivo sees keys and moves the pointer through X11 only; in a Wayland session that reaches
// the X11 applications (through XWayland) and nothing else.
struct SessionEnvironment {
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> wayland_display; // WAYLAND_DISPLAY
    std::optional<std::string> session_type;    // XDG_SESSION_TYPE

    static SessionEnvironment of_this_process();
    bool is_wayland() const;
};

// The one sentence that tells the user of a Wayland session what Zentrivo cannot reach there;
// nullopt in any other session.
std::optional<std::string> wayland_session_notice(const SessionEnvironment& session);

// Why no X display could be opened, in the user's terms.
std::string no_x_display_text(const SessionEnvironment& session);

} // namespace zentrivo::linux_desktop
