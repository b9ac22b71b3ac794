/*
 * Checks from both sides that window work stays on the main thread. One test calls shell and
 * display operations from a second thread and expects the process to die with a message naming the
 * operation. The other posts through the mailbox from a second thread and expects no effect until
 * the main thread runs its tasks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/sim/sim_platform.h"

namespace zentrivo {
namespace {

// The window shell's thread rule on the sim shell: window operations belong to the main thread,
// and another thread only posts.
class WindowShellThreadRule : public ::testing::Test {
protected:
    // Joins before returning, so the call has finished when the test goes on and the two threads
    // never work on the sim at the same time.
    static void off_the_main_thread(const std::function<void()>& call) {
        std::thread other(call);
        other.join();
    }

    sim::SimPlatform sim{std::filesystem::temp_directory_path()};
};

#ifndef NDEBUG
TEST_F(WindowShellThreadRule, AWindowOperationOffTheMainThreadStopsADebugBuild) {
    // In this style the child process starts the test program afresh instead of continuing from a
    // bare fork, which matters because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* operation;
        std::function<void(sim::SimPlatform&)> call;
    };
    // No window is created here, so the thread check has to come before any lookup of "overlay".
    const Case cases[] = {
        {"hide", [](sim::SimPlatform& platform) { (void)platform.shell.hide("overlay"); }},
        {"is_visible",
         [](sim::SimPlatform& platform) { (void)platform.shell.is_visible("overlay"); }},
        {"has_window",
         [](sim::SimPlatform& platform) { (void)platform.shell.has_window("overlay"); }},
        {"emit",
         [](sim::SimPlatform& platform) { (void)platform.shell.emit("overlay-key", "{}"); }},
        {"request_exit", [](sim::SimPlatform& platform) { platform.shell.request_exit(0); }},
        {"user_closes", [](sim::SimPlatform& platform) { platform.shell.user_closes("overlay"); }},
        {"cursor_position",
         [](sim::SimPlatform& platform) { (void)platform.services().displays.cursor_position(); }},
        {"available_monitors",
         [](sim::SimPlatform& platform) {
             (void)platform.services().displays.available_monitors();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The death happens in a child process, so the loop goes on to the next operation.
        EXPECT_DEATH(off_the_main_thread([&] { c.call(sim); }),
                     std::string("window shell: ") + c.operation + " called off the main thread");
    }
}
#endif

TEST_F(WindowShellThreadRule, AnotherThreadPostsAndTheMainThreadDoesTheWork) {
    WindowDefinition overlay;
    overlay.label = "overlay";
    // The effects of creating the window are discarded after this, so that the count of two below
    // covers only the posted work.
    ASSERT_TRUE(sim.shell.create_window(overlay).ok());
    (void)sim.world.take_effects();

    sim.mailbox.set_request_handler([this](HookRequest request) {
        if (request == HookRequest::show_overlay) {
            (void)sim.shell.show("overlay");
        }
    });
    // The order of posting matters: the event must come out as the first effect and the show as
    // the second.
    off_the_main_thread([this] {
        (void)sim.mailbox.post_event("overlay-key", R"({"key":"A"})");
        sim.mailbox.post_request(HookRequest::show_overlay);
    });
    EXPECT_TRUE(sim.world.take_effects().empty()) << "nothing happens off the main thread";

    sim.world.run_main_tasks();
    const auto effects = sim.world.take_effects();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]["emit"], "overlay-key");
    EXPECT_EQ(effects[1]["op"], "show");
}

} // namespace
} // namespace zentrivo
