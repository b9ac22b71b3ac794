#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

// The main thread's hidden message-only window: the target of tasks posted from other threads,
// hot-key messages, tray notifications and the single-instance handover. Created on, and owned
// by, the main thread; only `post` may be called from elsewhere.
class MessageWindow {
public:
    // Answers a message, or nullopt to leave it to the default processing.
    using Handler = std::function<std::optional<LRESULT>(WPARAM, LPARAM)>;

    static constexpr const wchar_t* CLASS_NAME = L"ZentrivoMessageWindow";

    MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND handle() const { return window_.get(); }
    void on(UINT message, Handler handler);
    // Runs the task on the main thread later; tasks run in posting order. Callable from any
    // thread and never blocks beyond a short lock.
    void post(std::function<void()> task);
    // Runs what has been posted so far; the window does this itself when its message arrives.
    void run_posted_tasks();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    UniqueWindow window_;
    std::unordered_map<UINT, Handler> handlers_;
    std::mutex tasks_mutex_;
    std::deque<std::function<void()>> tasks_;
};

// Private messages of the program's own windows.
inline constexpr UINT WM_ZENTRIVO_RUN_TASKS = WM_APP + 1;
inline constexpr UINT WM_ZENTRIVO_TRAY = WM_APP + 2;
inline constexpr UINT WM_ZENTRIVO_DRAIN_MAILBOX = WM_APP + 3;

} // namespace zentrivo::windows
