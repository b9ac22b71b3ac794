/*
 * Checks which calls on the sim's window shell may come from a second thread. Direct operations
 * there must end a debug build with a message naming the operation. Posted events and requests
 * must only wait until run_main_tasks carries them out on the test's own thread, where their
 * effects are then recorded.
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
    // Joining before returning means the call has finished, so the test can read the world without
    // a race.
    static void off_the_main_thread(const std::function<void()>& call) {
        std::thread other(call);
        other.join();
    }

    sim::SimPlatform sim{std::filesystem::temp_directory_path()};
};

#ifndef NDEBUG
TEST_F(WindowShellThreadRule, AWindowOperationOffTheMainThreadStopsADebugBuild) {
    // This style runs the test program afresh for each death check instead of going on from a bare
    // fork, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* operation;
        std::function<void(WindowShell&)> call;
    };
    const Case cases[] = {
        {"hide", [](WindowShell& shell) { (void)shell.hide("overlay"); }},
        {"is_visible", [](WindowShell& shell) { (void)shell.is_visible("overlay"); }},
        {"has_window", [](WindowShell& shell) { (void)shell.has_window("overlay"); }},
        {"emit", [](WindowShell& shell) { (void)shell.emit("overlay-key", "{}"); }},
        {"request_exit", [](WindowShell& shell) { shell.request_exit(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        WindowShell& shell = sim.shell;
        // Only the child process dies, so the loop goes on to the next operation. For "hide" the
        // error output must contain "window shell: hide called off the main thread".
        EXPECT_DEATH(off_the_main_thread([&] { c.call(shell); }),
                     std::string("window shell: ") + c.operation + " called off the main thread");
    }
}
#endif

TEST_F(WindowShellThreadRule, AnotherThreadPostsAndTheMainThreadDoesTheWork) {
    WindowDefinition overlay;
    overlay.label = "overlay";
    ASSERT_TRUE(sim.shell.create_window(overlay).ok());
    (void)sim.world.take_effects();

    static WindowShell* shell = nullptr;
    shell = &sim.shell;
    off_the_main_thread([] {
        (void)shell->post_event("overlay-key", R"({"key":"A"})");
        // The plus sign turns the lambda into a plain function pointer, which cannot capture; the
        // static shell pointer is how it reaches the shell.
        shell->post_request(MainThreadRequest::make(
            +[](const int&) { (void)shell->show("overlay"); }, 0));
    });
    EXPECT_TRUE(sim.world.take_effects().empty()) << "nothing happens off the main thread";

    sim.world.run_main_tasks();
    const auto effects = sim.world.take_effects();
    // The size is asserted because the lines below index both entries, which must come in the
    // order they were posted.
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]["emit"], "overlay-key");
    EXPECT_EQ(effects[1]["op"], "show");
}

} // namespace
} // namespace zentrivo
