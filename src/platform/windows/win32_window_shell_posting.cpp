#include "platform/windows/win32_window_shell.h"

#include <cstdio>

// Work other threads hand to the main thread: closures through the message window's queue, and
// the hook's events and requests through the mailbox, which one posted message drains.

namespace zentrivo::windows {

void Win32WindowShell::post_to_main(std::function<void()> task) {
    main_window_.post(std::move(task));
}

bool Win32WindowShell::post_event(std::string_view event, std::string_view payload_json) noexcept {
    return mailbox_.post_event(event, payload_json);
}

void Win32WindowShell::post_request(const MainThreadRequest& request) noexcept {
    if (!mailbox_.post_request(request)) {
        // The mailbox is full: the request still reaches the main thread, by the longer way.
        post_to_main([request] { request.run(); });
    }
}

void Win32WindowShell::drain_mailbox() {
    if (const std::uint64_t dropped = mailbox_.drain(*this); dropped != 0) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "Zentrivo: %llu page events were dropped: the main thread fell behind\n",
                      static_cast<unsigned long long>(dropped));
        OutputDebugStringA(line);
    }
}

void Win32WindowShell::deliver_event(std::string_view event, std::string_view payload_json) {
    (void)emit(event, payload_json);
}

void Win32WindowShell::run_request(const MainThreadRequest& request) {
    request.run();
}

void Win32WindowShell::request_exit(int code) {
    main_thread_.require("request_exit");
    post_to_main([code] { PostQuitMessage(code); });
}

} // namespace zentrivo::windows
