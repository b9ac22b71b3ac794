#include "pointer/free_cursor.h"

#include <algorithm>

#include "overlay/overlay_window.h"
#include "pointer/action_timing.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {

Status move_pointer_relative(MouseInputSink& sink, std::int32_t dx, std::int32_t dy) {
    dx = std::clamp(dx, -RELATIVE_MOVE_LIMIT, RELATIVE_MOVE_LIMIT);
    dy = std::clamp(dy, -RELATIVE_MOVE_LIMIT, RELATIVE_MOVE_LIMIT);
    if (dx == 0 && dy == 0) {
        return success();
    }
    return sink.move_by(dx, dy);
}

Status scroll_wheel(MouseInputSink& sink, std::int32_t vertical, std::int32_t horizontal) {
    if (vertical != 0) {
        const std::int32_t amount = std::clamp(vertical, -WHEEL_AMOUNT_LIMIT, WHEEL_AMOUNT_LIMIT);
        if (Status sent = sink.turn_wheel(WheelAxis::vertical, amount); !sent) {
            return sent;
        }
    }
    if (horizontal != 0) {
        const std::int32_t amount = std::clamp(horizontal, -WHEEL_AMOUNT_LIMIT, WHEEL_AMOUNT_LIMIT);
        return sink.turn_wheel(WheelAxis::horizontal, amount);
    }
    return success();
}

Status perform_free_mouse_action(AppHandle app, std::string_view action_text) {
    const Result<MouseAction> action = parse_mouse_action(action_text);
    if (!action) {
        return action.status();
    }
    if (Status hidden = hide_overlay(app); !hidden) {
        return hidden;
    }
    app.clock().sleep(HIDE_BEFORE_ACTION);
    // On a refused injection the overlay stays hidden: showing it again would let the page
    // believe the click happened.
    if (Status performed = perform_at_pointer(app, *action); !performed) {
        return performed;
    }
    app.clock().sleep(ACTION_BEFORE_FREE_CURSOR);
    return enter_free_cursor(app);
}

Status scroll_free(AppHandle app, std::int32_t vertical, std::int32_t horizontal) {
    if (Status hidden = hide_overlay(app); !hidden) {
        return hidden;
    }
    app.clock().sleep(HIDE_BEFORE_SCROLL);
    if (Status scrolled = scroll_wheel(app.mouse(), vertical, horizontal); !scrolled) {
        return scrolled;
    }
    return enter_free_cursor(app);
}

} // namespace zentrivo
