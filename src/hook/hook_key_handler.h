#pragma once

#include "hook/hook_actions.h"
#include "hook/hook_flags.h"
#include "hook/hook_state.h"
#include "platform/clock.h"
#include "platform/keyboard_hook.h"

namespace zentrivo {

// What the platform's hook calls for each key and mouse event: stamps a key event with the
// monotonic time and hands it to the key processing, and a mouse event to the Left Shift tap
// recogniser; it owns their state for the life of the hook.
class HookKeyHandler final : public KeyEventHandler {
public:
    HookKeyHandler(HookFlags flags, Clock& clock, HookActions& actions)
        : flags_(flags), clock_(clock), actions_(actions) {}

    KeyDecision on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept override;
    // Mouse events need no time: they only spoil a pending Left Shift tap.
    void on_mouse_event(MouseMessage message) noexcept override;
    void on_input_lost() noexcept override;

private:
    HookState state_;
    HookFlags flags_;
    Clock& clock_;
    HookActions& actions_;
};

} // namespace zentrivo
