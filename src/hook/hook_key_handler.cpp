#include "hook/hook_key_handler.h"

#include "hook/key_event_processing.h"

namespace zentrivo {

KeyDecision HookKeyHandler::on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept {
    Milliseconds now{0};
    try {
        now = clock_.now();
    } catch (...) {
        // A clock that fails must not stop the user's keyboard: the key goes on untouched.
        return KeyDecision::pass;
    }
    return keyboard_event_proc(state_, {flags_, actions_}, message, virtual_key, now);
}

} // namespace zentrivo
