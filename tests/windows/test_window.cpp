/*
 * Supplies a real top-level window and synthetic input for tests that need another application on
 * the screen. Input injected by the send functions goes into the system's queue, and reaches the
 * window's procedure once this thread pumps its messages, which is when the window stores it. A
 * test therefore sends, pumps with pump_until or pump_for, and then reads the messages. The window
 * must live on the pumping thread, since Windows delivers a window's messages to the thread that
 * created it.
 */
#include "test_window.h"

#include <algorithm>

namespace zentrivo::windows::testing {
namespace {

constexpr wchar_t class_name[] = L"ZentrivoRecordingWindow";

// The function-local static runs the registration once however many windows are created, since a
// second RegisterClassExW with the same name in one module fails.
void register_class_once() {
    static const bool registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = class_name;
        return RegisterClassExW(&window_class) != 0;
    }();
    (void)registered;
}

} // namespace

RecordingWindow::RecordingWindow(RECT bounds, DWORD ex_style) {
    register_class_once();
    // A popup has no frame or title bar, and the size is the difference of the edges: left 100 and
    // right 400 give a width of 300.
    window_ = CreateWindowExW(ex_style, class_name, L"recording window", WS_POPUP | WS_VISIBLE,
                              bounds.left, bounds.top, bounds.right - bounds.left,
                              bounds.bottom - bounds.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // The object pointer goes in before the procedure is swapped, so the procedure finds its
    // object from its first message on. Messages sent during creation went to DefWindowProcW and
    // are not recorded.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
    pump_for(std::chrono::milliseconds(50));
}

RecordingWindow::~RecordingWindow() {
    // The window goes while the members still exist, because DestroyWindow sends messages through
    // the procedure, which still holds the pointer to this object.
    DestroyWindow(window_);
    pump_for(std::chrono::milliseconds(20));
}

void RecordingWindow::focus() {
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
    SetFocus(window_);
    pump_until([&] { return GetForegroundWindow() == window_ && GetFocus() == window_; });
}

std::vector<RecordingWindow::Message>
RecordingWindow::messages_of(std::initializer_list<UINT> kinds) const {
    // Copies keep their order of arrival; an empty list of kinds selects nothing.
    std::vector<Message> selected;
    std::copy_if(messages_.begin(), messages_.end(), std::back_inserter(selected),
                 [&](const Message& m) {
                     return std::find(kinds.begin(), kinds.end(), m.message) != kinds.end();
                 });
    return selected;
}

LRESULT CALLBACK RecordingWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
    auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The key range also takes in the WM_CHAR messages that TranslateMessage makes, so one key
    // press can leave more than one entry.
    if (self != nullptr && ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                            (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST))) {
        self->messages_.push_back({message, wparam, lparam});
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        // Wakes on input or after 10 ms, so a condition that changes without a message is still
        // noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

void pump_for(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    // The limit is twice the duration so that the end time normally stops the loop: for 50 ms, the
    // end is at 50 and the limit near 100.
    pump_until([&] { return std::chrono::steady_clock::now() >= end; }, duration * 2);
}

void send_key(WORD virtual_key, bool press) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.dwFlags = press ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

void send_mouse(DWORD flags, DWORD data, LONG dx, LONG dy) {
    // The movement is relative unless the flags hold MOUSEEVENTF_ABSOLUTE.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

} // namespace zentrivo::windows::testing
