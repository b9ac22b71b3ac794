#include "app/overlay_activation.h"

#include "overlay/overlay_window.h"

namespace zentrivo {

void on_activation_shortcut(AppHandle app, const std::string& /*shortcut*/, ShortcutState state) {
    // Which combination fired, `enabled` and shortcut recording do not matter here: only the
    // registered combination can fire, and it is registered only while activation is enabled.
    if (state != ShortcutState::pressed || app.state().emergency_disabled.load()) {
        return;
    }
    (void)show_overlay(app.overlay());
}

} // namespace zentrivo
