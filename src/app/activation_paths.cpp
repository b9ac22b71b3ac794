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
    (void)show_overlay(app.overlay());
}

namespace {

// An overlay that cannot be shown is ignored, like any error of the show.
void show_overlay_on_main(const AppHandle& app) {
    (void)show_overlay(app.overlay());
}

} // namespace

void hook_activate_overlay(AppHandle app) noexcept {
    app.shell().post_request(MainThreadRequest::make(&show_overlay_on_main, app));
}

} // namespace zentrivo
