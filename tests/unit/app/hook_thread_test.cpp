/*
 * Starts the keyboard hook on a simulated platform and checks what the launcher reports and where
 * key events go. HookWorld bundles the platform, the shared flags and a recording of the requested
 * actions; tests set its clock by hand and deliver keys directly. Failures and silence are set in
 * the world before launching, since the launcher's result is decided during that call. The last
 * test wires up the program's own context, where key processing only queues work and the window
 * changes once the main tasks are run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/hook_requests.h"
#include "app/hook_thread.h"
#include "app/window_definitions.h"
#include "hook/hook_key_handler.h"
#include "hook/hook_thread_launch.h"
#include "hook/virtual_keys.h"
#include "platform/sim/sim_platform.h"
#include "unit/support/recording_hook_actions.h"

namespace zentrivo {
namespace {

using ::testing::ElementsAre;
using testing::RecordingHookActions;
namespace vk = virtual_key;

// Only a name is made here; no folder is created. The generator is seeded once and advanced by
// each call, so worlds in the same run get different folders.
std::filesystem::path unused_appdata_folder() {
    static std::mt19937_64 random{std::random_device{}()};
    return std::filesystem::temp_directory_path() /
           ("zentrivo-hook-test-" + std::to_string(random()));
}

// A sim world with the hook's flags and a recording of what the key processing asks for.
struct HookWorld {
    HookWorld() : sim(unused_appdata_folder()) {}

    HookThreadServices hook_services() { return {sim.threads, sim.clock, sim.keyboard}; }
    KeyHandlerFactory recording_handler() {
        // The lambda keeps a pointer to this world and the handler it makes refers to the world's
        // flags and clock, so the world has to outlive the hook thread.
        return [this] { return std::make_unique<HookKeyHandler>(flags, sim.clock, actions); };
    }
    void set_now(std::int64_t ms) {
        // The hook thread reads the same clock, so the time is changed and read only under the
        // world's mutex.
        std::lock_guard lock(sim.world.mutex);
        sim.world.now_ms = ms;
    }
    std::int64_t now() {
        std::lock_guard lock(sim.world.mutex);
        return sim.world.now_ms;
    }

    // The program's context over this world, for the tests that start the program's own hook.
    AppContext& program_context() {
        // Built on first use and then reused, so tests that bring their own handler never create a
        // context.
        if (!program) {
            program = std::make_unique<AppContext>(sim.services());
        }
        return *program;
    }

    // The order of these members matters. actions is constructed from flags and program is built
    // over sim, so both must come later and be destroyed first.
    sim::SimPlatform sim;
    AppState flags;
    RecordingHookActions actions{flags};
    std::unique_ptr<AppContext> program;
};

// Hook threads are detached and some never end, so every world a test starts one in is kept
// for the rest of the run rather than destroyed under a thread that still waits on it.
HookWorld& lasting_hook_world() {
    // The vector is allocated and never freed, so no destructor runs at exit while a hook thread
    // still waits. Holding pointers keeps each world at its address when the vector grows.
    static auto* worlds = new std::vector<std::unique_ptr<HookWorld>>();
    worlds->push_back(std::make_unique<HookWorld>());
    return *worlds->back();
}

TEST(HookThread, InstallsReportsAndFeedsEveryKeyEventToTheProcessingWithTheClockTime) {
    HookWorld& world = lasting_hook_world();
    world.flags.hook_activation = true;
    ASSERT_TRUE(launch_keyboard_hook_thread(world.hook_services(), world.recording_handler()).ok());
    // The time is still 0, so the launch returned on the thread's report and did not use up any of
    // its waiting time.
    EXPECT_EQ(world.now(), 0);

    world.set_now(1000);
    EXPECT_EQ(world.sim.keyboard.deliver(KeyMessage::press, vk::left_shift), KeyDecision::pass);
    // The limit for a tap is 280 ms inclusive: 1000 to 1281 is 281 ms and does nothing, while 2000
    // to 2280 below is exactly 280 ms and activates.
    world.set_now(1281);
    EXPECT_EQ(world.sim.keyboard.deliver(KeyMessage::release, vk::left_shift), KeyDecision::pass);
    EXPECT_TRUE(world.actions.calls.empty()) << "281 ms is too long for a tap";

    world.set_now(2000);
    world.sim.keyboard.deliver(KeyMessage::press, vk::left_shift);
    world.set_now(2280);
    world.sim.keyboard.deliver(KeyMessage::release, vk::left_shift);
    EXPECT_THAT(world.actions.take(), ElementsAre("activate"));

    world.flags.overlay_active = true;
    // Shift was passed on while the overlay was inactive; with the overlay active the letter key
    // is kept from other programs.
    EXPECT_EQ(world.sim.keyboard.deliver(KeyMessage::press, 0x41), KeyDecision::consume);
    EXPECT_EQ(world.actions.calls.size(), 1u);
}

TEST(HookThread, RefusedInstallationIsReportedAsSoonAsTheThreadSaysSo) {
    HookWorld& world = lasting_hook_world();
    world.sim.world.failures["hook_install"] = 5;
    const Status started =
        launch_keyboard_hook_thread(world.hook_services(), world.recording_handler());
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "Unable to install the Windows keyboard hook");
    EXPECT_EQ(world.now(), 0);
}

TEST(HookThread, SilentThreadTimesOutAfterTwoSecondsOfVirtualTime) {
    HookWorld& world = lasting_hook_world();
    // The thread runs but never reports, so only the launcher's own limit can end the wait. The
    // simulated clock moves to 2000 ms without the test taking that long.
    world.sim.world.hook_silent = true;
    const Status started =
        launch_keyboard_hook_thread(world.hook_services(), world.recording_handler());
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "Timed out while starting the Windows keyboard hook");
    EXPECT_EQ(world.now(), 2000);
}

TEST(HookThread, ThreadThatEndsWithoutReportingTimesOutAtOnce) {
    HookWorld& world = lasting_hook_world();
    const Status started = launch_keyboard_hook_thread(
        world.hook_services(), []() -> std::unique_ptr<KeyEventHandler> {
            // Throwing from the factory ends the thread before it can report success or failure.
            throw std::runtime_error("the hook thread gives up");
        });
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "Timed out while starting the Windows keyboard hook");
    EXPECT_EQ(world.now(), 0) << "no need to wait out the two seconds";
}

TEST(HookThread, ThreadThatCannotStartGivesTheSystemText) {
    HookWorld& world = lasting_hook_world();
    world.sim.world.failures["hook_thread_start"] = 8;
    const Status started =
        launch_keyboard_hook_thread(world.hook_services(), world.recording_handler());
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "Unable to start keyboard hook thread: Not enough memory resources "
                               "are available to process this command. (os error 8)");
    EXPECT_FALSE(world.sim.keyboard.installed());
}

TEST(StartKeyboardHook, RunsTheProgramsKeyProcessingOnTheHookThread) {
    HookWorld& world = lasting_hook_world();
    sim::SimPlatform& sim = world.sim;
    AppContext& context = world.program_context();
    ASSERT_TRUE(sim.shell.create_window(overlay_window_definition()).ok());
    const AppHandle app(context);
    app.state().hook_activation = true;
    connect_hook_requests(app);
    // The overlay window exists and the requests are connected before the hook starts, so a key
    // has somewhere to go from the first event on. The effects of this set-up are then thrown
    // away.
    ASSERT_TRUE(start_keyboard_hook(app).ok());
    (void)sim.world.take_effects();

    EXPECT_EQ(sim.keyboard.deliver(KeyMessage::press, vk::left_shift), KeyDecision::pass);
    world.set_now(100);
    EXPECT_EQ(sim.keyboard.deliver(KeyMessage::release, vk::left_shift), KeyDecision::pass);
    // The tap only queues the activation. The overlay becomes active when the main tasks run.
    sim.world.run_main_tasks();
    EXPECT_TRUE(app.state().overlay_active);

    (void)sim.world.take_effects();
    EXPECT_EQ(sim.keyboard.deliver(KeyMessage::press, 0x44), KeyDecision::consume);
    EXPECT_TRUE(sim.world.take_effects().empty()) << "the hook thread only posts the page event";
    sim.world.run_main_tasks();
    const auto emitted = sim.world.take_effects();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0]["emit"], "overlay-key");
    EXPECT_EQ(
        emitted[0]["payload"],
        nlohmann::json::parse(R"({"key":"D","down":true,"ctrl":false,"alt":false,"shift":false})"));

    EXPECT_EQ(sim.keyboard.deliver(KeyMessage::press, vk::escape), KeyDecision::consume);
    // Escape clears the flag at once, before any main task has run, so following keys are no
    // longer captured. Hiding the window is queued and seen only after the next run.
    EXPECT_FALSE(app.state().overlay_active);
    sim.world.run_main_tasks();
    EXPECT_FALSE(sim.world.windows.at("overlay").visible);
}

} // namespace
} // namespace zentrivo
