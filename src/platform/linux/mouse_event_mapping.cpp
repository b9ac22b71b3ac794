#include "platform/linux/mouse_event_mapping.h"

#include <algorithm>

namespace zentrivo::linux_desktop {
namespace {

constexpr std::int32_t WHEEL_DELTA = 120;
// A burst larger than any real wheel turn is capped so one event cannot flood the server.
constexpr std::int64_t MOST_CLICKS_PER_TURN = 1000;

} // namespace

std::int32_t clamp_to_wire(std::int64_t coordinate) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(coordinate, -32768, 32767));
}

unsigned x_button(MouseButton button) {
    return button == MouseButton::left ? 1 : 3;
}

std::optional<MouseMessage> raw_button_message(bool pressed, int button) {
    if (button <= 0) {
        return std::nullopt;
    }
    const bool wheel = button >= 4 && button <= 7;
    if (wheel) {
        return pressed ? std::optional(MouseMessage::wheel_turn) : std::nullopt;
    }
    return pressed ? MouseMessage::button_press : MouseMessage::button_release;
}

WheelClicks WheelNotches::turn(WheelAxis axis, std::int32_t amount) {
    const bool vertical = axis == WheelAxis::vertical;
    std::int32_t& remainder = vertical ? vertical_remainder_ : horizontal_remainder_;
    const std::int64_t total = std::int64_t{remainder} + amount;
    const std::int64_t notches = total / WHEEL_DELTA;
    remainder = static_cast<std::int32_t>(total - notches * WHEEL_DELTA);
    // Positive amounts turn the wheel away from the user (up) or tilt it to the right.
    const unsigned button = vertical ? (notches > 0 ? 4 : 5) : (notches > 0 ? 7 : 6);
    return {button, static_cast<std::int32_t>(
                        std::min(notches < 0 ? -notches : notches, MOST_CLICKS_PER_TURN))};
}

} // namespace zentrivo::linux_desktop
