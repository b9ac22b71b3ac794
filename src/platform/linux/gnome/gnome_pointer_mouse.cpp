/*
 * Turns mouse actions into calls on the shell bridge. Moves first go through desktop_, which maps
 * pixels to logical points; buttons and wheel notches need no mapping. Failures of either step
 * pass through reported_ on their way back to the caller.
 */
#include "platform/linux/gnome/gnome_pointer_mouse.h"

#include <cmath>
#include <cstdio>

namespace zentrivo::linux_desktop {
namespace {

// GNOME's button numbers.
constexpr std::uint32_t PRIMARY_BUTTON = 1;
constexpr std::uint32_t SECONDARY_BUTTON = 3;

std::uint32_t shell_button(MouseButton button) {
    return button == MouseButton::left ? PRIMARY_BUTTON : SECONDARY_BUTTON;
}

} // namespace

Status GnomePointerMouse::move_to(Point pixel) noexcept {
    const Result<PointF> logical = desktop_.logical_point(pixel);
    if (!logical) {
        return reported_(logical.status());
    }
    return reported_(bridge_.move_pointer(logical->x, logical->y));
}

Status GnomePointerMouse::move_by(std::int32_t dx, std::int32_t dy) noexcept {
    const Result<PointF> now = desktop_.pointer();
    if (!now) {
        return reported_(now.status());
    }
    // Floor, because a plain cast rounds towards zero: from x = -0.5 a step of 3 gives pixel 2,
    // where a cast would give 3.
    return move_to(Point{static_cast<std::int32_t>(std::floor(now->x)) + dx,
                         static_cast<std::int32_t>(std::floor(now->y)) + dy});
}

Status GnomePointerMouse::press(MouseButton button) noexcept {
    return reported_(bridge_.button(shell_button(button), true));
}

Status GnomePointerMouse::release(MouseButton button) noexcept {
    return reported_(bridge_.button(shell_button(button), false));
}

Status GnomePointerMouse::turn_wheel(WheelAxis axis, std::int32_t amount) noexcept {
    WheelClicks clicks;
    {
        // The lock covers the notch count alone, so a slow shell call does not hold it.
        std::lock_guard lock(wheel_mutex_);
        clicks = wheel_.turn(axis, amount);
    }
    if (clicks.count == 0) {
        return success();
    }
    // The notches come as X's wheel buttons: 4 up, 5 down, 6 left, 7 right.
    const bool horizontal = clicks.button >= 6;
    // Up and left are negative steps: two notches of button 4 become scroll(false, -2).
    const bool backwards = clicks.button == 4 || clicks.button == 6;
    return reported_(bridge_.scroll(horizontal, backwards ? -clicks.count : clicks.count));
}

} // namespace zentrivo::linux_desktop
