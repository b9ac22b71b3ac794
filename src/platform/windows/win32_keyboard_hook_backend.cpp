#include "platform/windows/win32_keyboard_hook_backend.h"

#include "platform/common/key_places.h"
#include "platform/win32_model/win32_hook_texts.h"

namespace zentrivo::windows {
namespace {

// The handler of the hook installed on this thread. The hook procedure runs only on the
// installing thread, so a thread-local slot needs no lock and costs nothing per event.
thread_local KeyEventHandler* installed_handler = nullptr;
// Its mouse source, when Windows accepted it.
thread_local RawInputMouseEvents* installed_mouse = nullptr;

LRESULT CALLBACK low_level_keyboard_proc(int code, WPARAM message, LPARAM event_record) {
    if (code < 0 || installed_handler == nullptr) {
        return CallNextHookEx(nullptr, code, message, event_record);
    }
    // A click made just before this key may still wait in the queue behind this call.
    if (installed_mouse != nullptr) {
        installed_mouse->deliver_queued();
    }
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(event_record);
    // The grid's keys are named by their place, whatever the layout types there.
    const KeyDecision decision = installed_handler->on_key_event(
        classify_key_message(static_cast<unsigned>(message)),
        place_virtual_key(event->scanCode, (event->flags & LLKHF_EXTENDED) != 0, event->vkCode));
    if (decision == KeyDecision::consume) {
        return 1;
    }
    return CallNextHookEx(nullptr, code, message, event_record);
}

} // namespace

KeyMessage classify_key_message(unsigned message) noexcept {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return KeyMessage::press;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return KeyMessage::release;
    default:
        return KeyMessage::other;
    }
}

Status Win32KeyboardHookBackend::install(KeyEventHandler& handler) {
    installed_handler = &handler;
    hook_.reset(SetWindowsHookExW(WH_KEYBOARD_LL, low_level_keyboard_proc, nullptr, 0));
    if (!hook_) {
        installed_handler = nullptr;
        return failure(std::string(WIN32_HOOK_INSTALL_FAILED));
    }
    // Without the mouse the keys still work; only a Shift-click could then pass for a tap.
    if (mouse_.start(handler)) {
        installed_mouse = &mouse_;
    }
    return success();
}

std::string Win32KeyboardHookBackend::start_timed_out_text() const {
    return std::string(WIN32_HOOK_START_TIMED_OUT);
}

void Win32KeyboardHookBackend::pump_messages() {
    MSG message;
    for (;;) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            return;
        }
        if (result == -1) {
            // With no window filter GetMessageW can only fail on a bad MSG pointer, which cannot
            // happen here. Leaving the loop would leave an installed hook unserviced, and Windows
            // would stall every key of the desktop on it until it gives up on the hook, so the
            // loop goes on; the pause keeps an impossible repeated failure from spinning a core.
            Sleep(1);
            continue;
        }
        // The loop exists so that Windows can call the hook procedure while the thread waits.
        // Only the mouse source's window gets its messages; thread messages are not dispatched.
        if (message.hwnd != nullptr) {
            DispatchMessageW(&message);
        }
    }
}

} // namespace zentrivo::windows
