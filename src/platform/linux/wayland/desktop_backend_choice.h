#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/x11_session.h"

namespace zentrivo::linux_desktop {

// The Wayland interfaces that decide the backend.
inline constexpr std::string_view LAYER_SHELL_INTERFACE = "zwlr_layer_shell_v1";
inline constexpr std::string_view WLR_VIRTUAL_POINTER_INTERFACE = "zwlr_virtual_pointer_manager_v1";
inline constexpr std::string_view KWIN_FAKE_INPUT_INTERFACE = "org_kde_kwin_fake_input";
inline constexpr std::string_view XDG_OUTPUT_INTERFACE = "zxdg_output_manager_v1";

// gnome_shell: GNOME's Wayland session through Zentrivo's Shell extension (gnome/).
enum class DesktopBackend { x11, wayland, gnome_shell };

// The backend the program runs on, and what the user must know about it: on X11 in a Wayland
// session, a notice saying what works and what does not, shown at start and on the settings page.
struct BackendChoice {
    DesktopBackend backend = DesktopBackend::x11;
    std::optional<std::string> notice;
    // On X11 because the compositor lacks a protocol: what it lacks, as the sentence "This
    // compositor offers no ..., which Zentrivo needs to ...".
    std::optional<std::string> missing_protocols;
};

// Chooses from the session and, when a Wayland compositor answered, the names of the globals its
// registry offers. Wayland needs the layer shell for the overlay and, to move the pointer, the
// wlroots virtual pointer (sway, Hyprland, river) or KWin's fake input (KDE Plasma); without them
// the program runs on X11 through Xwayland, which reaches X11 applications only.
BackendChoice choose_desktop_backend(const SessionEnvironment& session,
                                     const std::optional<std::vector<std::string>>& globals);

// Why the program cannot start when the compositor lacks a protocol and the fallback, X11 through
// Xwayland, has no display either: the missing protocols, then the fallback and why it failed.
std::string no_fallback_text(const std::string& missing_protocols,
                             const SessionEnvironment& session);

} // namespace zentrivo::linux_desktop
