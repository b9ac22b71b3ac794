#pragma once

#include "hook/hook_actions.h"
#include "hook/hook_flags.h"
#include "hook/hook_state.h"
#include "platform/clock.h"
#include "platform/keyboard_hook.h"

namespace zentrivo {

// What the platform's hook calls for each key event: stamps the event with the monotonic time
// and hands it to the key processing, whose state it owns for the life of the hook.
class HookKeyHandler final : public KeyEventHandler {
public:
    HookKeyHandler(HookFlags flags, Clock& clock, HookActions& actions)
        : flags_(flags), clock_(clock), actions_(actions) {}

    KeyDecision on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept override;

private:
    HookState state_;
    HookFlags flags_;
    Clock& clock_;
    HookActions& actions_;
};

} // namespace zentrivo
