#include "app/grid_mouse_action.h"

#include "config/config.h"
#include "overlay/overlay_window.h"
#include "pointer/action_timing.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {

Status perform_mouse_action(AppHandle app, std::string_view action_text) {
    const Result<MouseAction> action = parse_mouse_action(action_text);
    if (!action) {
        return action.status();
    }
    // Read before hiding, so that a save landing during the wait cannot change whether the
    // overlay comes back.
    const bool continuous = load_config(app.files()).continuous_mode;
    if (Status hidden = hide_overlay(app.shell(), app.overlay_active()); !hidden) {
        return hidden;
    }
    app.clock().sleep(HIDE_BEFORE_ACTION);
    if (Status performed = perform_at_pointer(app.drag_guarded_mouse(), *action); !performed) {
        return performed;
    }
    if (continuous) {
        return show_overlay(app.overlay());
    }
    return success();
}

} // namespace zentrivo
