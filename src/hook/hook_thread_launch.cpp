#include "hook/hook_thread_launch.h"

#include <string>

#include "hook/handshake_channel.h"

namespace zentrivo {

namespace {

// The backend's reason for a refusal, written by the hook thread before it reports false and
// read by the starter only after it received that report.
using RefusalSlot = std::shared_ptr<std::string>;

void run_hook_thread(HandshakeSender sender, KeyboardHookBackend& keyboard,
                     const KeyHandlerFactory& make_handler, const RefusalSlot& refusal) {
    try {
        std::unique_ptr<KeyEventHandler> handler = make_handler();
        if (Status installed = keyboard.install(*handler); !installed) {
            *refusal = installed.error();
            sender.send(false);
            return;
        }
        sender.send(true);
        keyboard.pump_messages();
        // The system may still hold the hook after its message loop ends, so the handler it
        // calls is kept alive for the rest of the process.
        (void)handler.release();
    } catch (...) {
        // Nothing on this thread can report an error. Ending it drops the sender, which tells
        // a starter still waiting that no report will come.
    }
}

} // namespace

Status launch_keyboard_hook_thread(const HookThreadServices& services,
                                   KeyHandlerFactory make_handler) {
    auto [sender, receiver] = make_handshake_channel();
    KeyboardHookBackend& keyboard = services.keyboard;
    // The thread body must be copyable while the sender may not be; the thread takes the sender
    // out at its start and owns it until it ends.
    auto sender_slot = std::make_shared<HandshakeSender>(std::move(sender));
    auto refusal = std::make_shared<std::string>();
    Status started = services.threads.start_detached(
        std::string(HOOK_THREAD_NAME),
        [sender_slot, refusal, &keyboard, make_handler = std::move(make_handler)] {
            run_hook_thread(std::move(*sender_slot), keyboard, make_handler, refusal);
        });
    if (!started) {
        return failure(std::string(HOOK_THREAD_START_FAILED) + started.error());
    }
    switch (receiver.receive(services.clock, HOOK_START_TIMEOUT)) {
    case HandshakeReport::installed:
        return success();
    case HandshakeReport::refused:
        return failure(*refusal);
    case HandshakeReport::none:
        break;
    }
    return failure(keyboard.start_timed_out_text());
}

} // namespace zentrivo
