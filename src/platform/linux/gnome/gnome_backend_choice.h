#pragma once

#include <optional>
#include <string>

#include "platform/linux/gnome/gnome_shell_bridge.h"
#include "platform/linux/wayland/desktop_backend_choice.h"

namespace zentrivo::linux_desktop {

// Whether the session is GNOME's: XDG_CURRENT_DESKTOP lists it (Ubuntu's reads "ubuntu:GNOME").
bool is_gnome_desktop(const std::optional<std::string>& current_desktop);

// GNOME's Wayland session lets no program show an overlay or move the pointer, so the registry
// chose X11 through Xwayland. Zentrivo's Shell extension offers both: once it has taken the
// program's registration, the program runs on it; otherwise the fallback stays, and its notice
// names the one step that lets Zentrivo reach Wayland applications, or why the extension
// refused.
BackendChoice with_gnome_shell(BackendChoice choice, const GnomeRegistration& registration);

} // namespace zentrivo::linux_desktop
