/*
 * Checks the single-instance handover and the task queue of the message window within one process.
 * Each window plays a separate copy of the program, and the callbacks run only while the test
 * pumps messages.
 */
#include "platform/windows/win32_single_instance.h"

#include <gtest/gtest.h>

#include "test_window.h"

namespace zentrivo::windows {
namespace {

TEST(SingleInstance, SecondCopyHandsOverAndTheFirstIsCalledBack) {
    MessageWindow running_window;
    SingleInstance running(running_window);
    int calls = 0;
    running.set_handler([&] { ++calls; });
    // False means no other copy answered to this identifier, so this one now counts as the running
    // copy.
    ASSERT_FALSE(running.hand_over_to_running_copy("app.zentrivo.desktop.test"));

    MessageWindow second_window;
    SingleInstance second(second_window);
    EXPECT_TRUE(second.hand_over_to_running_copy("app.zentrivo.desktop.test"));
    // The callback runs on the running copy's main thread after the handover message returned.
    ASSERT_TRUE(testing::pump_until([&] { return calls == 1; }));

    // Another identifier is another program.
    MessageWindow other_window;
    SingleInstance other(other_window);
    EXPECT_FALSE(other.hand_over_to_running_copy("app.zentrivo.desktop.other"));
}

TEST(SingleInstance, ForeignCopyDataIsNotAHandover) {
    MessageWindow window;
    SingleInstance instance(window);
    int calls = 0;
    instance.set_handler([&] { ++calls; });
    ASSERT_FALSE(instance.hand_over_to_running_copy("app.zentrivo.desktop.foreign"));

    wchar_t text[] = L"hello";
    // The size is in bytes with the terminator: six characters make 12.
    COPYDATASTRUCT data{0x1234, sizeof text, text};
    SendMessageW(window.handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    // A wrongly accepted message would call back later from the queue, so pump before counting.
    testing::pump_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, 0);
}

TEST(MessageWindow, PostedTasksRunOnTheOwningThreadInOrder) {
    MessageWindow window;
    std::vector<int> order;
    const DWORD main_thread = GetCurrentThreadId();
    std::thread poster([&] {
        for (int index = 0; index < 100; ++index) {
            window.post([&order, index, main_thread] {
                EXPECT_EQ(GetCurrentThreadId(), main_thread);
                order.push_back(index);
            });
        }
    });
    // Joining before any pumping proves that post does not wait for the owning thread; if it did,
    // both threads would hang here.
    poster.join();
    ASSERT_TRUE(testing::pump_until([&] { return order.size() == 100; }));
    for (int index = 0; index < 100; ++index) {
        EXPECT_EQ(order[index], index);
    }
}

} // namespace
} // namespace zentrivo::windows
