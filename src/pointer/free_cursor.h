#pragma once

#include <cstdint>

#include "platform/mouse_input.h"
#include "platform/status.h"

namespace zentrivo {

// One step of each axis of a relative move, in pixels, and of each wheel axis, in wheel units
// (120 per notch): a page that misbehaves cannot fling the pointer or spin the wheel wildly.
inline constexpr std::int32_t RELATIVE_MOVE_LIMIT = 100;
inline constexpr std::int32_t WHEEL_AMOUNT_LIMIT = 1200;

// Called once per animation frame while free cursor keys are held: it allocates nothing, reads no
// settings and touches no window, only clamps and sends at most one event.
Status move_pointer_relative(MouseInputSink& sink, std::int32_t dx, std::int32_t dy);

// Wheel input at the pointer: vertical positive scrolls up, horizontal positive scrolls right.
// A refused vertical event skips the horizontal one.
Status scroll_wheel(MouseInputSink& sink, std::int32_t vertical, std::int32_t horizontal);

} // namespace zentrivo
