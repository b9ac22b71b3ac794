/*
 * Switches the bridge's tap watch as activation changes: turning it on goes through the consent
 * question, turning it off is immediate.
 */
#include "platform/linux/gnome/gnome_activation_shortcuts.h"

#include <cstdio>

namespace zentrivo::linux_desktop {

void GnomeActivationShortcuts::activation_applied(bool enabled) {
    set_tap_activation(enabled && !bindings_.has_combination());
}

void GnomeActivationShortcuts::set_tap_activation(bool on) {
    // Recorded before consent is asked, because a stored yes runs the callback inside ask().
    tap_wanted_ = on;
    if (!on) {
        watch_tap(false);
        return;
    }
    // The answer may come after activation was turned off again.
    consent_.ask([this] {
        if (tap_wanted_) {
            watch_tap(true);
        }
    });
}

void GnomeActivationShortcuts::watch_tap(bool watch) {
    if (Status watched = bridge_.watch_tap(watch); !watched) {
        std::fprintf(stderr, "Zentrivo: %s\n", watched.error().c_str());
    }
}

} // namespace zentrivo::linux_desktop
