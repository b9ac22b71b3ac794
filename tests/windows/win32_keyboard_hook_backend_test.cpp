#include "platform/windows/win32_keyboard_hook_backend.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_window.h"

namespace zentrivo::windows {
namespace {

using testing::pump_for;
using testing::pump_until;
using testing::RecordingWindow;
using testing::send_key;
using testing::send_mouse;

// Consumes the keys it is told to and records every event the hook procedure hands it.
class RecordingHandler final : public KeyEventHandler {
public:
    struct Event {
        KeyMessage message;
        std::uint32_t virtual_key;
        bool operator==(const Event&) const = default;
    };

    explicit RecordingHandler(std::vector<std::uint32_t> consumed)
        : consumed_(std::move(consumed)) {}

    KeyDecision on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept override {
        std::lock_guard lock(mutex_);
        events_.push_back({message, virtual_key});
        sequence_.push_back((message == KeyMessage::press ? "key press " : "key release ") +
                            std::to_string(virtual_key));
        const bool consume =
            std::find(consumed_.begin(), consumed_.end(), virtual_key) != consumed_.end();
        return consume ? KeyDecision::consume : KeyDecision::pass;
    }

    void on_mouse_event(MouseMessage message) noexcept override {
        std::lock_guard lock(mutex_);
        sequence_.push_back(message == MouseMessage::button_press     ? "button press"
                            : message == MouseMessage::button_release ? "button release"
                                                                      : "wheel turn");
    }
    // A hook that Windows removed and that is installed again lost the releases of its keys.
    void on_input_lost() noexcept override {
        std::lock_guard lock(mutex_);
        sequence_.emplace_back("input lost");
    }

    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Every key and mouse event in arrival order: "key press 160", "button release", ...
    std::vector<std::string> sequence() {
        std::lock_guard lock(mutex_);
        return sequence_;
    }

private:
    std::vector<std::uint32_t> consumed_;
    std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<std::string> sequence_;
};

// The diagnostic lines a backend wrote, from its hook thread.
class DiagnosticLines {
public:
    void add(std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Runs a backend on its own thread the way the program's hook thread does: install, report,
// pump. The thread is ended with WM_QUIT when the test is done.
//
// Beside the backend's window the thread has a window of the test's own, whose messages the
// backend's loop dispatches, so the test can act on the hook thread: remove the hook behind the
// backend's back, as Windows does after a time-out, and read what the backend counts.
class HookThread {
public:
    static constexpr UINT REMOVE_HOOK = WM_APP + 1;
    static constexpr UINT READ_RENEWALS = WM_APP + 2;
    static constexpr UINT READ_HOOK = WM_APP + 3;

    explicit HookThread(KeyEventHandler& handler, DiagnosticLines* diagnostics = nullptr)
        : backend_(diagnostics == nullptr
                       ? Win32KeyboardHookBackend::DiagnosticSink{}
                       : [diagnostics](std::string_view line) { diagnostics->add(line); }) {
        thread_ = std::thread([this, &handler] {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // creates the thread's queue
            thread_id_ = GetCurrentThreadId();
            installed_ = backend_.install(handler).ok();
            if (installed_) {
                create_test_window();
            }
            reported_ = true;
            if (installed_) {
                backend_.pump_messages();
            }
            DestroyWindow(test_window_);
        });
        pump_until([this] { return reported_.load(); });
    }
    ~HookThread() {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    bool installed() const { return installed_; }

    // On the hook thread, answered before these return.
    void remove_hook_behind_its_back() { SendMessageW(test_window_, REMOVE_HOOK, 0, 0); }
    unsigned renewals() {
        return static_cast<unsigned>(SendMessageW(test_window_, READ_RENEWALS, 0, 0));
    }
    HHOOK hook() { return reinterpret_cast<HHOOK>(SendMessageW(test_window_, READ_HOOK, 0, 0)); }
    // Delivers a notification to the backend's window as Windows would.
    void notify(UINT message, WPARAM wparam) { SendMessageW(backend_window_, message, wparam, 0); }
    HookProcedureTimes procedure_times() {
        HookProcedureTimes copy;
        SendMessageW(test_window_, READ_TIMES, 0, reinterpret_cast<LPARAM>(&copy));
        return copy;
    }

private:
    static constexpr UINT READ_TIMES = WM_APP + 4;

    void create_test_window() {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"ZentrivoHookThreadTestWindow";
        RegisterClassExW(&window_class);
        test_window_ = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0,
                                       HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
        SetWindowLongPtrW(test_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        backend_window_ = backend_.window_handle();
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<HookThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) {
            switch (message) {
            case REMOVE_HOOK:
                // The backend still holds the handle, as it does when Windows drops the hook.
                return UnhookWindowsHookEx(self->backend_.hook_handle());
            case READ_RENEWALS:
                return self->backend_.renewals();
            case READ_HOOK:
                return reinterpret_cast<LRESULT>(self->backend_.hook_handle());
            case READ_TIMES:
                *reinterpret_cast<HookProcedureTimes*>(lparam) = self->backend_.procedure_times();
                return 0;
            default:
                break;
            }
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    Win32KeyboardHookBackend backend_;
    HWND test_window_ = nullptr;
    HWND backend_window_ = nullptr;
    std::atomic<DWORD> thread_id_{0};
    std::atomic<bool> installed_{false};
    std::atomic<bool> reported_{false};
    std::thread thread_;
};

TEST(KeyboardHook, ClassifiesTheFourKeyMessages) {
    EXPECT_EQ(classify_key_message(WM_KEYDOWN), KeyMessage::press);
    EXPECT_EQ(classify_key_message(WM_SYSKEYDOWN), KeyMessage::press);
    EXPECT_EQ(classify_key_message(WM_KEYUP), KeyMessage::release);
    EXPECT_EQ(classify_key_message(WM_SYSKEYUP), KeyMessage::release);
    EXPECT_EQ(classify_key_message(WM_CHAR), KeyMessage::other);
}

TEST(KeyboardHook, SeesInjectedKeysAndTakesOnlyTheConsumedOnes) {
    RecordingWindow window({100, 100, 400, 300});
    window.focus();
    ASSERT_EQ(GetForegroundWindow(), window.handle());

    RecordingHandler handler({'Q', VK_LMENU});
    HookThread hook(handler);
    ASSERT_TRUE(hook.installed());

    // Alt held makes the next letter a system key (WM_SYSKEYDOWN) on its way to the hook.
    send_key('Q', true);
    send_key('Q', false);
    send_key('W', true);
    send_key('W', false);
    send_key(VK_LMENU, true);
    send_key('E', true);
    send_key('E', false);
    send_key(VK_LMENU, false);

    using Event = RecordingHandler::Event;
    const std::vector<Event> expected{
        {KeyMessage::press, 'Q'},   {KeyMessage::release, 'Q'},      {KeyMessage::press, 'W'},
        {KeyMessage::release, 'W'}, {KeyMessage::press, VK_LMENU},   {KeyMessage::press, 'E'},
        {KeyMessage::release, 'E'}, {KeyMessage::release, VK_LMENU},
    };
    ASSERT_TRUE(pump_until([&] { return handler.events().size() >= expected.size(); }));
    EXPECT_EQ(handler.events(), expected);

    // The window sees W and E, never Q; with Alt consumed by the hook, E arrives as a plain key.
    ASSERT_TRUE(pump_until([&] {
        return window.messages_of({WM_KEYUP, WM_SYSKEYUP}).size() >= 2;
    }));
    std::vector<std::pair<UINT, WPARAM>> received;
    for (const auto& message :
         window.messages_of({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP})) {
        received.emplace_back(message.message, message.wparam);
    }
    const std::vector<std::pair<UINT, WPARAM>> passed{
        {WM_KEYDOWN, 'W'}, {WM_KEYUP, 'W'}, {WM_KEYDOWN, 'E'}, {WM_KEYUP, 'E'}};
    EXPECT_EQ(received, passed);
}

TEST(KeyboardHook, SystemKeysReachTheHandlerAsPressAndRelease) {
    RecordingWindow window({100, 100, 400, 300});
    window.focus();
    RecordingHandler handler({});
    HookThread hook(handler);
    ASSERT_TRUE(hook.installed());

    send_key(VK_LMENU, true);
    send_key('R', true);
    send_key('R', false);
    send_key(VK_LMENU, false);

    ASSERT_TRUE(pump_until([&] {
        return window.messages_of({WM_KEYUP, WM_SYSKEYUP}).size() >= 2;
    }));
    // The application saw system keys (Alt held) ...
    EXPECT_FALSE(window.messages_of({WM_SYSKEYDOWN}).empty());
    // ... and the hook classed them as presses and releases all the same.
    using Event = RecordingHandler::Event;
    const std::vector<Event> expected{{KeyMessage::press, VK_LMENU},
                                      {KeyMessage::press, 'R'},
                                      {KeyMessage::release, 'R'},
                                      {KeyMessage::release, VK_LMENU}};
    EXPECT_EQ(handler.events(), expected);
}

TEST(KeyboardHook, ReadsTheButtonsAndWheelsOfARawMouseReport) {
    using enum MouseMessage;
    struct Case {
        unsigned short flags;
        std::vector<MouseMessage> messages;
    };
    const Case cases[] = {
        {0, {}},
        {RI_MOUSE_LEFT_BUTTON_DOWN, {button_press}},
        {RI_MOUSE_LEFT_BUTTON_UP, {button_release}},
        {RI_MOUSE_RIGHT_BUTTON_DOWN, {button_press}},
        {RI_MOUSE_MIDDLE_BUTTON_UP, {button_release}},
        {RI_MOUSE_BUTTON_4_DOWN, {button_press}},
        {RI_MOUSE_BUTTON_5_UP, {button_release}},
        {RI_MOUSE_WHEEL, {wheel_turn}},
        {RI_MOUSE_HWHEEL, {wheel_turn}},
        {RI_MOUSE_LEFT_BUTTON_UP | RI_MOUSE_RIGHT_BUTTON_DOWN | RI_MOUSE_WHEEL,
         {button_press, button_release, wheel_turn}},
    };
    for (const Case& c : cases) {
        const RawMouseMessages found = raw_mouse_messages(c.flags);
        EXPECT_EQ(
            std::vector<MouseMessage>(found.messages.begin(), found.messages.begin() + found.count),
            c.messages)
            << c.flags;
    }
}

TEST(KeyboardHook, SeesInjectedButtonsAndWheelTurnsInOrderWithTheKeys) {
    RecordingWindow window({100, 100, 400, 300});
    window.focus();
    RecordingHandler handler({});
    HookThread hook(handler);
    ASSERT_TRUE(hook.installed());
    // The pointer over the window, so the click shows whether it still reaches the application.
    send_mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK, 0,
               MulDiv(300, 65536, GetSystemMetrics(SM_CXVIRTUALSCREEN)),
               MulDiv(250, 65536, GetSystemMetrics(SM_CYVIRTUALSCREEN)));
    pump_for(std::chrono::milliseconds(100));

    send_key(VK_LSHIFT, true);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    send_mouse(MOUSEEVENTF_LEFTUP);
    send_mouse(MOUSEEVENTF_RIGHTDOWN);
    send_mouse(MOUSEEVENTF_RIGHTUP);
    send_mouse(MOUSEEVENTF_MIDDLEDOWN);
    send_mouse(MOUSEEVENTF_MIDDLEUP);
    send_mouse(MOUSEEVENTF_MOVE, 0, 3, 2);
    send_mouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    send_mouse(MOUSEEVENTF_HWHEEL, static_cast<DWORD>(-WHEEL_DELTA));
    send_key(VK_LSHIFT, false);

    const std::vector<std::string> expected{
        "key press 160", "button press",   "button release", "button press", "button release",
        "button press",  "button release", "wheel turn",     "wheel turn",   "key release 160"};
    ASSERT_TRUE(pump_until([&] { return handler.sequence().size() >= expected.size(); }));
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(handler.sequence(), expected);
    // Observing takes nothing from the application under the pointer.
    EXPECT_EQ(window.messages_of({WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_EQ(window.messages_of({WM_RBUTTONUP}).size(), 1u);
}

std::vector<WPARAM> keys_received(const RecordingWindow& window, UINT kind) {
    std::vector<WPARAM> keys;
    for (const auto& message : window.messages_of({kind})) {
        keys.push_back(message.wparam);
    }
    return keys;
}

TEST(KeyboardHook, FindsAHookRemovedBehindItsBackAndInstallsItAgain) {
    RecordingWindow window({100, 100, 400, 300});
    window.focus();
    RecordingHandler handler({});
    DiagnosticLines diagnostics;
    HookThread hook(handler, &diagnostics);
    ASSERT_TRUE(hook.installed());

    // Ctrl goes down while the hook listens; then Windows drops the hook. With no key typed,
    // nothing can tell a dead hook from a quiet keyboard.
    send_key(VK_LCONTROL, true);
    ASSERT_TRUE(pump_until([&] { return handler.sequence().size() == 1; }));
    hook.remove_hook_behind_its_back();
    pump_for(std::chrono::milliseconds(700));
    EXPECT_EQ(hook.renewals(), 0u);

    // The next keys, Ctrl's release among them: Raw Input reports them and the hook is not
    // called.
    const auto typed = std::chrono::steady_clock::now();
    send_key(VK_LCONTROL, false);
    send_key('X', true);
    send_key('X', false);
    ASSERT_TRUE(pump_until([&] { return hook.renewals() == 1; }));
    const auto found_after = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - typed);
    std::printf("hook installed again %lld ms after the next key\n",
                static_cast<long long>(found_after.count()));
    EXPECT_LT(found_after, std::chrono::milliseconds(1000));

    // The Ctrl that the handler still held is released; the new hook hears the next keys.
    send_key(VK_LSHIFT, true);
    send_key(VK_LSHIFT, false);
    const std::vector<std::string> expected{"key press 162", "input lost", "key release 162",
                                            "key press 160", "key release 160"};
    ASSERT_TRUE(pump_until([&] { return handler.sequence().size() >= expected.size(); }));
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(handler.sequence(), expected);

    // No key was lost on the way: the application received every one of them.
    ASSERT_TRUE(pump_until([&] { return keys_received(window, WM_KEYUP).size() >= 3; }));
    EXPECT_EQ(keys_received(window, WM_KEYDOWN), (std::vector<WPARAM>{VK_CONTROL, 'X', VK_SHIFT}));
    EXPECT_EQ(keys_received(window, WM_KEYUP), (std::vector<WPARAM>{VK_CONTROL, 'X', VK_SHIFT}));

    // One line says so, with the time since the hook last answered and the count.
    const std::vector<std::string> lines = diagnostics.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("keyboard hook installed again (Windows had stopped calling it)"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("re-installations: 1"), std::string::npos) << lines[0];
}

TEST(KeyboardHook, ALiveHookIsNeitherInstalledAgainNorTwice) {
    RecordingWindow window({100, 100, 400, 300});
    window.focus();
    RecordingHandler handler({});
    HookThread hook(handler);
    ASSERT_TRUE(hook.installed());

    // Typing at a person's pace for a while: the watch finds nothing wrong.
    for (int key = 0; key < 12; ++key) {
        send_key('A' + key, true);
        send_key('A' + key, false);
        pump_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(pump_until([&] { return handler.events().size() == 24; }));
    pump_for(std::chrono::milliseconds(700));
    EXPECT_EQ(hook.renewals(), 0u);

    // Resume from sleep and session unlock install the hook again, each replacing the last: a key
    // then reaches the handler once, not once per installation.
    const HHOOK first = hook.hook();
    hook.notify(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
    const HHOOK second = hook.hook();
    hook.notify(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK);
    EXPECT_EQ(hook.renewals(), 2u);
    EXPECT_NE(hook.hook(), first);
    EXPECT_NE(hook.hook(), second);
    // Other notifications change nothing.
    hook.notify(WM_POWERBROADCAST, PBT_APMSUSPEND);
    hook.notify(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK);
    EXPECT_EQ(hook.renewals(), 2u);

    send_key('Z', true);
    send_key('Z', false);
    ASSERT_TRUE(pump_until([&] { return handler.events().size() >= 26; }));
    pump_for(std::chrono::milliseconds(200));
    using Event = RecordingHandler::Event;
    const std::vector<Event> events = handler.events();
    ASSERT_EQ(events.size(), 26u);
    EXPECT_EQ(events[24], (Event{KeyMessage::press, 'Z'}));
    EXPECT_EQ(events[25], (Event{KeyMessage::release, 'Z'}));
}

// The hook procedure's own time per key event, typed at a person's pace (100 ms apart), first
// with the thread that the program's hook posts to idle, then with it kept busy; the handler posts
// to it for every key, as the program's does when the overlay is shown. Prints the median, p95 and
// p99 of each; the goal (p99 well under a millisecond) is judged from the figures, since a loaded
// machine must not fail a test.
TEST(KeyboardHook, MeasuresTheHookProcedureWithTheMainThreadIdleAndBusy) {
    RecordingWindow window({100, 100, 400, 300});
    window.focus();
    std::atomic<DWORD> main_thread{0};
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false};
    std::thread main([&] {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        main_thread = GetCurrentThreadId();
        while (!stop) {
            if (busy) {
                // 40 ms of work between looks at the queue, as a main thread laying out a page.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
                while (std::chrono::steady_clock::now() < until) {
                }
            } else {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            }
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
    });
    while (main_thread == 0) {
        Sleep(1);
    }
    class PostingHandler final : public KeyEventHandler {
    public:
        explicit PostingHandler(DWORD main) : main_(main) {}
        KeyDecision on_key_event(KeyMessage, std::uint32_t) noexcept override {
            PostThreadMessageW(main_, WM_APP, 0, 0);
            return KeyDecision::pass;
        }
        void on_mouse_event(MouseMessage) noexcept override {}
        void on_input_lost() noexcept override {}

    private:
        DWORD main_;
    } handler(main_thread);
    HookThread hook(handler);
    ASSERT_TRUE(hook.installed());

    constexpr int KEYS_PER_ROUND = 60;
    std::size_t recorded_before = 0;
    for (const bool main_busy : {false, true}) {
        busy = main_busy;
        for (int key = 0; key < KEYS_PER_ROUND; ++key) {
            send_key(static_cast<WORD>('A' + key % 26), true);
            send_key(static_cast<WORD>('A' + key % 26), false);
            pump_for(std::chrono::milliseconds(100));
        }
        pump_for(std::chrono::milliseconds(200));
        const HookProcedureTimes times = hook.procedure_times();
        ASSERT_EQ(times.recorded, recorded_before + 2 * KEYS_PER_ROUND);
        std::vector<std::uint32_t> sorted(times.nanoseconds.begin() + recorded_before,
                                          times.nanoseconds.begin() + times.recorded);
        recorded_before = times.recorded;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double share) {
            return sorted[std::min(sorted.size() - 1,
                                   static_cast<std::size_t>(share * sorted.size()))] /
                   1000.0;
        };
        std::printf("hook procedure per key event, main thread %s, %zu events: median %.1f us, "
                    "p95 %.1f us, p99 %.1f us, slowest %.1f us\n",
                    main_busy ? "busy" : "idle", sorted.size(), at(0.5), at(0.95), at(0.99),
                    sorted.back() / 1000.0);
    }
    stop = true;
    main.join();
}

} // namespace
} // namespace zentrivo::windows
