/*
 * Checks that a detached body runs on a thread of its own, and that the clock's conditional wait
 * reports the condition and not the notification. The first test uses both classes: the clock
 * waits for what the launched thread writes.
 */
#include "platform/windows/win32_thread_launcher.h"

#include <condition_variable>
#include <mutex>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/win32_clock.h"

namespace zentrivo::windows {
namespace {

TEST(ThreadLauncher, RunsTheBodyOnAnotherThread) {
    Win32ThreadLauncher launcher;
    Win32Clock clock;
    std::mutex mutex;
    std::condition_variable done;
    // Zero is not a valid thread id, so it doubles as "the body has not run yet".
    DWORD body_thread = 0;

    ASSERT_TRUE(launcher
                    .start_detached("zentrivo-keyboard-hook",
                                    [&] {
                                        std::lock_guard lock(mutex);
                                        body_thread = GetCurrentThreadId();
                                        done.notify_all();
                                    })
                    .ok());
    std::unique_lock lock(mutex);
    // The predicate is read under the lock, so a body that finished before this wait began is
    // still noticed.
    ASSERT_TRUE(clock.wait_until_ready(done, lock, std::chrono::seconds(10),
                                       [&] { return body_thread != 0; }));
    EXPECT_NE(body_thread, GetCurrentThreadId());
}

TEST(Clock, WaitAnswersTheConditionWhenTimeRunsOut) {
    Win32Clock clock;
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    EXPECT_FALSE(
        clock.wait_until_ready(never, lock, std::chrono::milliseconds(1), [] { return false; }));
    // Nothing notifies this variable, so the answer comes from the condition alone.
    EXPECT_TRUE(
        clock.wait_until_ready(never, lock, std::chrono::milliseconds(1), [] { return true; }));
    const Milliseconds before = clock.now();
    clock.sleep(std::chrono::milliseconds(2));
    // Equality is allowed because both readings may fall in the same clock tick.
    EXPECT_GE(clock.now(), before);
}

} // namespace
} // namespace zentrivo::windows
