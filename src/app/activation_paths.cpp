#include "app/activation_paths.h"

#include "app/hook_paths.h"
#include "overlay/overlay_window.h"

namespace zentrivo {

void on_activation_shortcut(AppHandle app, const std::string& /*shortcut*/, ShortcutState state) {
    // Which combination fired, `enabled` and shortcut recording do not matter here: only the
    // registered combination can fire, and it is registered only while activation is enabled.
    if (state != ShortcutState::pressed || app.state().emergency_disabled.load()) {
        return;
    }
    (void)show_overlay(app);
}

void hook_activate_overlay(std::optional<AppHandle> app) noexcept {
    if (app) {
        app->platform().mailbox.post_request(HookRequest::show_overlay);
    }
}

} // namespace zentrivo
