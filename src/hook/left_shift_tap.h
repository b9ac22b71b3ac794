#pragma once

#include "hook/hook_flags.h"
#include "hook/hook_state.h"
#include "platform/clock.h"
#include "platform/keyboard_hook.h"

namespace zentrivo {

// The longest Left Shift press, from press to release inclusive, that still counts as a tap.
inline constexpr Milliseconds LEFT_SHIFT_TAP_LIMIT{280};

// The tap recogniser: a press and release of Left Shift alone, short enough, opens the overlay
// when the tap is the live activation and nothing suppresses it.
void left_shift_pressed(HookState& state, Milliseconds now) noexcept;
// Another key went down: a pending Left Shift press can no longer be a tap.
void spoil_pending_left_shift(HookState& state) noexcept;
// A mouse event during the pending press: a button press or a wheel turn makes it a Shift-click
// or a Shift-scroll, which must not open the overlay over the user's work. A button release alone
// (of a button pressed before Left Shift) is not an action of its own and spoils nothing.
void left_shift_saw_mouse(HookState& state, MouseMessage message) noexcept;
// Ends the pending press; true when the tap should open the overlay. The flags are read now, so
// a change of settings between press and release counts.
bool left_shift_released(HookState& state, HookFlags flags, Milliseconds now) noexcept;

} // namespace zentrivo
