#include "hook/hook_key_handler.h"

#include "hook/key_event_processing.h"
#include "hook/left_shift_tap.h"

namespace zentrivo {

KeyDecision HookKeyHandler::on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept {
    Milliseconds now{0};
    try {
        now = clock_.now();
    } catch (...) {
        // A clock that fails must not stop the user's keyboard: the key goes on untouched.
        return KeyDecision::pass;
    }
    return decide_key_event(state_, {flags_, actions_}, message, virtual_key, now);
}

void HookKeyHandler::on_mouse_event(MouseMessage message) noexcept {
    left_shift_saw_mouse(state_, message);
}

void HookKeyHandler::on_input_lost() noexcept {
    spoil_pending_left_shift(state_);
}

} // namespace zentrivo
