/*
 * Bounds relative moves and wheel turns before handing them to the caller's sink, keeping no state
 * between calls.
 */
#include "pointer/free_cursor.h"

#include <algorithm>

#include "pointer/mouse_actions.h"

namespace zentrivo {

Status move_pointer_relative(MouseInputSink& sink, std::int32_t dx, std::int32_t dy) {
    // Each axis is clamped alone, so (250, 30) becomes (100, 30) and the direction shifts.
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
        // A refusal here comes after any vertical turn was sent, so repeating the whole call would
        // scroll vertically again.
        return sink.turn_wheel(WheelAxis::horizontal, amount);
    }
    return success();
}

} // namespace zentrivo
