#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <thread>

#include "evdev/evdev_test_support.h"
#include "platform/linux/wayland/wayland_keyboard_hook.h"

namespace zentrivo::linux_desktop {
namespace {

using namespace testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

constexpr std::uint32_t VK_LSHIFT = 0xA0;
constexpr std::uint32_t VK_G = 0x47;

// The hook's pump on a thread of its own, as the program runs it, stopped at the end.
class PumpedHook {
public:
    explicit PumpedHook(WaylandKeyboardHook& hook)
        : hook_(hook), thread_([&hook] { hook.pump_messages(); }) {}
    ~PumpedHook() {
        hook_.stop();
        thread_.join();
    }

private:
    WaylandKeyboardHook& hook_;
    std::thread thread_;
};

// Everything the handler got once `count` lines arrived, or after two seconds.
Lines wait_for_lines(RecordingHandler& handler, std::size_t count) {
    Lines lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
        Lines more = handler.take();
        lines.insert(lines.end(), more.begin(), more.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lines;
}

TEST(WaylandKeyboardHookTest, ReadableDevicesAreTheOneSourceAndForwardedKeysAreDropped) {
    InputFolder folder;
    folder.add_fifo("event0");
    WaylandKeyboardHook hook(folder.path());
    RecordingHandler handler;
    ASSERT_TRUE(hook.install(handler).ok());
    EXPECT_TRUE(hook.observes_devices());
    RecordedDevice keyboard(folder, "event0");
    {
        PumpedHook pump(hook);
        // The overlay received G and the binding handed over a tap: the devices saw the same
        // keys, so these must not count a second time.
        hook.forward_key(KeyMessage::press, VK_G);
        hook.forward_key(KeyMessage::release, VK_G);
        hook.forward_key(KeyMessage::press, VK_LSHIFT);
        keyboard.write(key_packet(0, KEY_G, 1) + key_packet(40, KEY_G, 0));
        EXPECT_THAT(wait_for_lines(handler, 2), ElementsAre("key press 0x47", "key release 0x47"));
    }
    EXPECT_THAT(handler.take(), IsEmpty());
}

TEST(WaylandKeyboardHookTest, WithoutReadableDevicesTheForwardedKeysFeedTheHandlerInOrder) {
    InputFolder empty;
    WaylandKeyboardHook hook(empty.path());
    RecordingHandler handler;
    ASSERT_TRUE(hook.install(handler).ok());
    EXPECT_FALSE(hook.observes_devices());
    PumpedHook pump(hook);
    hook.forward_key(KeyMessage::press, VK_LSHIFT);
    hook.forward_key(KeyMessage::release, VK_LSHIFT);
    hook.forward_key(KeyMessage::press, VK_G);
    EXPECT_THAT(wait_for_lines(handler, 3),
                ElementsAre("key press 0xa0", "key release 0xa0", "key press 0x47"));
}

} // namespace
} // namespace zentrivo::linux_desktop
