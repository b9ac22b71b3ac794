#pragma once

#include <cstdint>

#include "hook/hook_actions.h"
#include "hook/hook_flags.h"
#include "hook/hook_state.h"
#include "platform/clock.h"
#include "platform/keyboard_hook.h"

namespace zentrivo {

// What one key event is processed against: the flags it reads and the way out to the program.
struct HookEnvironment {
    HookFlags flags;
    HookActions& actions;
};

// Decides one low-level key event of the desktop: tracks held keys and modifiers, recognises
// the emergency toggle Ctrl+Alt+Pause, captures the overlay's keys while it is shown, lets Esc
// cancel and Backspace step back while it is hidden, and feeds the Left Shift tap recogniser.
// `now` is the monotonic time of the event. Runs on the hook thread, never waits for the main
// thread (whatever needs the windows, such as whether a Backspace reaches a visible overlay, is
// posted there) and never allocates.
KeyDecision decide_key_event(HookState& state, HookEnvironment environment, KeyMessage message,
                             std::uint32_t virtual_key, Milliseconds now) noexcept;

} // namespace zentrivo
