#include "platform/linux/mouse_event_mapping.h"

#include <algorithm>
#include <cmath>

namespace zentrivo::linux_desktop {
namespace {

constexpr std::int32_t WHEEL_DELTA = 120;
constexpr std::int32_t NORMALISED_MAX = 65535;

void click(unsigned button, bool press, std::vector<XPointerAction>& actions) {
    actions.push_back({XPointerAction::Kind::button, {}, button, press});
}

} // namespace

std::int32_t clamp_to_wire(std::int64_t coordinate) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(coordinate, -32768, 32767));
}

std::int32_t denormalise(std::int32_t normalised, std::int32_t origin, std::int32_t extent) {
    const std::int32_t clamped = std::clamp(normalised, 0, NORMALISED_MAX);
    const double span = std::max(extent - 1, 0);
    return origin + static_cast<std::int32_t>(std::lround(clamped * span / NORMALISED_MAX));
}

bool MouseEventMapper::needs_pointer(const MouseInput& input) {
    return (input.flags & mouse_flags::move) != 0 && (input.flags & mouse_flags::absolute) == 0;
}

std::vector<XPointerAction> MouseEventMapper::map(const MouseInput& input,
                                                  const VirtualDesktop& desktop, Point pointer) {
    std::vector<XPointerAction> actions;
    if ((input.flags & mouse_flags::move) != 0) {
        Point target;
        if ((input.flags & mouse_flags::absolute) != 0) {
            target = {denormalise(input.dx, desktop.left, desktop.width),
                      denormalise(input.dy, desktop.top, desktop.height)};
        } else {
            target = {clamp_to_wire(std::int64_t{pointer.x} + input.dx),
                      clamp_to_wire(std::int64_t{pointer.y} + input.dy)};
        }
        target = {clamp_to_wire(target.x), clamp_to_wire(target.y)};
        actions.push_back({XPointerAction::Kind::move_to, target, 0, false});
    }
    // Windows handles the button flags of one event in this order.
    if ((input.flags & mouse_flags::left_down) != 0) {
        click(1, true, actions);
    }
    if ((input.flags & mouse_flags::left_up) != 0) {
        click(1, false, actions);
    }
    if ((input.flags & mouse_flags::right_down) != 0) {
        click(3, true, actions);
    }
    if ((input.flags & mouse_flags::right_up) != 0) {
        click(3, false, actions);
    }
    if ((input.flags & mouse_flags::wheel) != 0) {
        add_wheel(input.data, vertical_remainder_, 4, 5, actions);
    }
    if ((input.flags & mouse_flags::hwheel) != 0) {
        add_wheel(input.data, horizontal_remainder_, 7, 6, actions);
    }
    return actions;
}

void MouseEventMapper::add_wheel(std::int32_t amount, std::int32_t& remainder,
                                 unsigned positive_button, unsigned negative_button,
                                 std::vector<XPointerAction>& actions) {
    // Positive amounts turn the wheel away from the user (up) or tilt it to the right.
    const std::int64_t total = std::int64_t{remainder} + amount;
    const std::int64_t notches = total / WHEEL_DELTA;
    remainder = static_cast<std::int32_t>(total - notches * WHEEL_DELTA);
    const unsigned button = notches > 0 ? positive_button : negative_button;
    // A burst larger than any real wheel turn is capped so one event cannot flood the server.
    const std::int64_t count = std::min<std::int64_t>(std::llabs(notches), 1000);
    for (std::int64_t i = 0; i < count; ++i) {
        click(button, true, actions);
        click(button, false, actions);
    }
}

} // namespace zentrivo::linux_desktop
