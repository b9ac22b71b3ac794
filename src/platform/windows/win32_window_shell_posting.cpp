#include "platform/windows/win32_window_shell.h"

#include <cstdio>

// Work other threads hand to the main thread: closures through the message window's queue. The
// hook's events and requests go through the program's mailbox, which one posted message drains.

namespace zentrivo::windows {

void Win32WindowShell::do_post_to_main(std::function<void()> task) {
    main_window_.post(std::move(task));
}

void Win32WindowShell::report_dropped_events(std::uint64_t dropped) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "Zentrivo: %llu page events were dropped: the main thread fell behind\n",
                  static_cast<unsigned long long>(dropped));
    OutputDebugStringA(line);
}

void Win32WindowShell::do_request_exit(int code) {
    post_to_main([code] { PostQuitMessage(code); });
}

} // namespace zentrivo::windows
