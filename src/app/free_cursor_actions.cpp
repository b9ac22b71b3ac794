/*
 * Runs a click-like action or a scroll in free cursor mode as a fixed sequence: hide, wait,
 * inject, re-enter. Each step runs only if the one before succeeded, and the first failure is
 * returned.
 */
#include "app/free_cursor_actions.h"

#include "overlay/overlay_window.h"
#include "pointer/action_timing.h"
#include "pointer/free_cursor.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {

Status perform_free_mouse_action(AppHandle app, std::string_view action_text) {
    // Parsed before anything is hidden, so an unknown action text leaves the overlay as it was.
    const Result<MouseAction> action = parse_mouse_action(action_text);
    if (!action) {
        return action.status();
    }
    if (Status hidden = hide_overlay(app.shell(), app.overlay_active()); !hidden) {
        return hidden;
    }
    app.clock().sleep(HIDE_BEFORE_ACTION);
    // On a refused injection the overlay stays hidden: showing it again would let the page
    // believe the click happened.
    if (Status performed = perform_at_pointer(app.drag_guarded_mouse(), *action); !performed) {
        return performed;
    }
    app.clock().sleep(ACTION_BEFORE_FREE_CURSOR);
    return enter_free_cursor(app.overlay());
}

Status scroll_free(AppHandle app, std::int32_t vertical, std::int32_t horizontal) {
    if (Status hidden = hide_overlay(app.shell(), app.overlay_active()); !hidden) {
        return hidden;
    }
    app.clock().sleep(HIDE_BEFORE_SCROLL);
    // A failed scroll returns here with the overlay still hidden, since free cursor mode is
    // re-entered only after success.
    if (Status scrolled = scroll_wheel(app.mouse(), vertical, horizontal); !scrolled) {
        return scrolled;
    }
    return enter_free_cursor(app.overlay());
}

} // namespace zentrivo
