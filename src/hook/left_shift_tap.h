#pragma once

#include "hook/hook_flags.h"
#include "hook/hook_state.h"
#include "platform/clock.h"

namespace zentrivo {

// The longest Left Shift press, from press to release inclusive, that still counts as a tap.
inline constexpr Milliseconds LEFT_SHIFT_TAP_LIMIT{280};

// The tap recogniser: a press and release of Left Shift alone, short enough, opens the overlay
// when the tap is the live activation and nothing suppresses it.
void left_shift_pressed(HookState& state, Milliseconds now) noexcept;
// Another key went down: a pending Left Shift press can no longer be a tap.
void spoil_pending_left_shift(HookState& state) noexcept;
// Ends the pending press; true when the tap should open the overlay. The flags are read now, so
// a change of settings between press and release counts.
bool left_shift_released(HookState& state, HookFlags flags, Milliseconds now) noexcept;

} // namespace zentrivo
