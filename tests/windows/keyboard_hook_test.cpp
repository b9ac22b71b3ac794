#include "platform/windows/keyboard_hook_backend.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_window.h"

namespace zentrivo::windows {
namespace {

using testing::pump_until;
using testing::RecordingWindow;
using testing::send_key;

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
        const bool consume =
            std::find(consumed_.begin(), consumed_.end(), virtual_key) != consumed_.end();
        return consume ? KeyDecision::consume : KeyDecision::pass;
    }

    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::vector<std::uint32_t> consumed_;
    std::mutex mutex_;
    std::vector<Event> events_;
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

} // namespace
} // namespace zentrivo::windows
