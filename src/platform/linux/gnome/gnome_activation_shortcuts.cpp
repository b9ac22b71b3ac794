#include "platform/linux/gnome/gnome_activation_shortcuts.h"

namespace zentrivo::linux_desktop {

Status GnomeActivationShortcuts::unregister_all() {
    if (Status unregistered = bindings_.unregister_all(); !unregistered) {
        return unregistered;
    }
    return bridge_.watch_tap(true);
}

Status GnomeActivationShortcuts::register_shortcut(std::string_view text) {
    if (Status registered = bindings_.register_shortcut(text); !registered) {
        return registered;
    }
    return bridge_.watch_tap(false);
}

} // namespace zentrivo::linux_desktop
