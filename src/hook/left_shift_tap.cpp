/*
 * A press stores its time and clears the spoiled mark, other input before the release sets that
 * mark, and the release judges the tap from both together with the current flags.
 */
#include "hook/left_shift_tap.h"

namespace zentrivo {

void left_shift_pressed(HookState& state, Milliseconds now) noexcept {
    // An auto-repeat keeps the time of the first press, so holding the key never becomes a tap.
    if (state.left_shift_pressed_at) {
        return;
    }
    state.left_shift_pressed_at = now;
    state.left_shift_spoiled = false;
}

void spoil_pending_left_shift(HookState& state) noexcept {
    if (state.left_shift_pressed_at) {
        state.left_shift_spoiled = true;
    }
}

void left_shift_saw_mouse(HookState& state, MouseMessage message) noexcept {
    if (message == MouseMessage::button_press || message == MouseMessage::wheel_turn) {
        spoil_pending_left_shift(state);
    }
}

bool left_shift_released(HookState& state, HookFlags flags, Milliseconds now) noexcept {
    if (!state.left_shift_pressed_at) {
        return false;
    }
    const Milliseconds pressed_at = *state.left_shift_pressed_at;
    // Cleared before the verdict, so a rejected release also ends the press; otherwise the next
    // press would be taken for an auto-repeat and keep the old time.
    state.left_shift_pressed_at.reset();
    return now - pressed_at <= LEFT_SHIFT_TAP_LIMIT && !state.left_shift_spoiled &&
           flags.hook_activation.load() && !flags.shortcut_recording.load() &&
           !flags.emergency_disabled.load();
}

} // namespace zentrivo
