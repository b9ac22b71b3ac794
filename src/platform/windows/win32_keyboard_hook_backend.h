#pragma once

#include "platform/keyboard_hook.h"
#include "platform/windows/win32_raw_input_mouse.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

// The low-level keyboard hook (WH_KEYBOARD_LL), with the mouse's buttons and wheel from Raw Input
// beside it. Windows calls the hook procedure on the thread that installed it, and only while
// that thread waits for messages, so `install` and `pump_messages` must run on the same dedicated
// thread. One backend serves one hook thread.
class Win32KeyboardHookBackend final : public KeyboardHookBackend {
public:
    Status install(KeyEventHandler& handler) override;
    std::string start_timed_out_text() const override;
    // Returns when the thread receives WM_QUIT (GetMessageW answers 0).
    void pump_messages() override;
    // Every event is decided as it happens, so there is nothing to grab ahead of time.
    void capture_changed(bool) noexcept override {}

private:
    UniqueHook hook_;
    RawInputMouseEvents mouse_;
};

// The conversion the hook procedure applies to the message of a KBDLLHOOKSTRUCT event.
KeyMessage classify_key_message(unsigned message) noexcept;

} // namespace zentrivo::windows
