/*
 * Keeps one bit for each virtual-key code, so that keys still held can be released to the handler
 * when needed.
 */
#include "platform/win32_model/reported_keys.h"

namespace zentrivo {

void ReportedKeys::note(KeyMessage message, std::uint32_t virtual_key) noexcept {
    // `bitset::set` throws for a position past its end, which would terminate the program from a
    // noexcept method.
    if (virtual_key >= CODE_LIMIT || message == KeyMessage::other) {
        return;
    }
    held_.set(virtual_key, message == KeyMessage::press);
}

void ReportedKeys::release_all(KeyEventHandler& handler) noexcept {
    handler.on_input_lost();
    for (std::uint32_t code = 0; code < CODE_LIMIT; ++code) {
        if (held_.test(code)) {
            held_.reset(code);
            static_cast<void>(handler.on_key_event(KeyMessage::release, code));
        }
    }
}

} // namespace zentrivo
