#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace zentrivo::windows::testing {

// A plain top-level window that records the key and mouse messages it receives: the stand-in for
// "the application the user is working in".
class RecordingWindow {
public:
    struct Message {
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    };

    RecordingWindow(RECT bounds, DWORD ex_style = 0);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND handle() const { return window_; }
    // Brings the window to the front with the keyboard focus.
    void focus();
    const std::vector<Message>& messages() const { return messages_; }
    std::vector<Message> messages_of(std::initializer_list<UINT> kinds) const;
    void clear() { messages_.clear(); }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    HWND window_ = nullptr;
    std::vector<Message> messages_;
};

// Dispatches this thread's messages until `done` holds or a generous limit passes (the limit only
// keeps a broken build from hanging; no test asserts on time). Answers `done()`.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Dispatches whatever this thread has queued after letting the system settle briefly.
void pump_for(std::chrono::milliseconds duration);

void send_key(WORD virtual_key, bool press);
// One mouse event as a mouse would report it (MOUSEEVENTF_* flags, the wheel amount or X button).
void send_mouse(DWORD flags, DWORD data = 0, LONG dx = 0, LONG dy = 0);

} // namespace zentrivo::windows::testing
