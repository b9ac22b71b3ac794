#include "platform/windows/win32_keyboard_hook_backend.h"

#include <atomic>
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
    // The Windows hook loses no input it would have to make up releases for.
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

// Runs a backend on its own thread the way the program's hook thread does: install, report,
// pump. The thread is ended with WM_QUIT when the test is done.
class HookThread {
public:
    explicit HookThread(KeyEventHandler& handler) {
        thread_ = std::thread([this, &handler] {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // creates the thread's queue
            thread_id_ = GetCurrentThreadId();
            installed_ = backend_.install(handler).ok();
            reported_ = true;
            if (installed_) {
                backend_.pump_messages();
            }
        });
        pump_until([this] { return reported_.load(); });
    }
    ~HookThread() {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    bool installed() const { return installed_; }

private:
    Win32KeyboardHookBackend backend_;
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

} // namespace
} // namespace zentrivo::windows
