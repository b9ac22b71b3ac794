/*
 * Turns each mouse action into a call on the shared connection and passes its status through
 * `reported_`, so moves, buttons and wheel treat a refusal alike. Wheel amounts go through
 * `wheel_` first, and a turn that yields no clicks sends nothing.
 */
#include "platform/linux/wayland/wayland_pointer_mouse.h"

#include <cstdio>
#include <linux/input-event-codes.h>

namespace zentrivo::linux_desktop {
namespace {

std::uint32_t evdev_button(MouseButton button) {
    return button == MouseButton::left ? BTN_LEFT : BTN_RIGHT;
}

} // namespace

Status WaylandPointerMouse::move_to(Point pixel) noexcept {
    return reported_(connection_.move_to(pixel));
}

Status WaylandPointerMouse::move_by(std::int32_t dx, std::int32_t dy) noexcept {
    return reported_(connection_.move_by(dx, dy));
}

Status WaylandPointerMouse::press(MouseButton button) noexcept {
    return reported_(connection_.button(evdev_button(button), true));
}

Status WaylandPointerMouse::release(MouseButton button) noexcept {
    return reported_(connection_.button(evdev_button(button), false));
}

Status WaylandPointerMouse::turn_wheel(WheelAxis axis, std::int32_t amount) noexcept {
    WheelClicks clicks;
    {
        // Held for the conversion alone: the lock is released before the compositor is called.
        std::lock_guard lock(wheel_mutex_);
        clicks = wheel_.turn(axis, amount);
    }
    if (clicks.count == 0) {
        return success();
    }
    // The notches come as X's wheel buttons: 4 up, 5 down, 6 left, 7 right. Wayland counts down
    // and right as positive.
    const bool horizontal = clicks.button >= 6;
    // Button 4 with count 2 is sent as axis 0, -2; button 7 with count 1 as axis 1, +1.
    const bool negative = clicks.button == 4 || clicks.button == 6;
    return reported_(
        connection_.scroll(horizontal ? 1 : 0, negative ? -clicks.count : clicks.count));
}

} // namespace zentrivo::linux_desktop
