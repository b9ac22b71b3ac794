#include "platform/windows/win32_window_shell.h"

#include <string>

// The shell's wake-up: one message to the main thread's message window, which then drains the
// program's mailbox and the tasks posted to the shell.

namespace zentrivo::windows {

void Win32WindowShell::wake_main_thread() noexcept {
    PostMessageW(main_window_.handle(), WM_ZENTRIVO_DRAIN_MAILBOX, 0, 0);
}

// A windowed program has no standard error: its diagnostics go to the debugger.
void Win32WindowShell::write_diagnostic(std::string_view line) {
    OutputDebugStringA(std::string(line).c_str());
}

void Win32WindowShell::do_request_exit(int code) {
    post_to_main([code] { PostQuitMessage(code); });
}

} // namespace zentrivo::windows
