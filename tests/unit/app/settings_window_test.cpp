#include "app/settings_window.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "app/window_definitions.h"
#include "platform/sim/sim_platform.h"

namespace zentrivo {
namespace {

using nlohmann::json;

json op(const char* name) {
    return {{"window", "settings"}, {"op", name}};
}

// The settings window as the shell creates it at start, in a world of its own.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
        : sim(std::filesystem::temp_directory_path()), context(sim.services()), app(context) {
        EXPECT_TRUE(sim.shell.create_window(settings_window_definition()).ok());
        (void)sim.world.take_effects();
    }

    sim::SimPlatform sim;
    AppContext context;
    AppHandle app;
};

// A second start while the window sits minimised in the taskbar must bring it back, not just
// mark it shown.
TEST_F(SettingsWindowTest, RestoresAndFocusesAMinimisedWindowWithTheIconSetFirst) {
    sim.shell.user_minimizes("settings");

    ASSERT_TRUE(open_settings_window(app).ok());

    const json icon = {{"window", "settings"}, {"op", "icon"}, {"width", 128}, {"height", 128}};
    EXPECT_EQ(sim.world.take_effects(),
              (std::vector<json>{icon, op("show"), op("unminimize"), op("focus")}));
    const sim::SimWindow& window = sim.world.windows.at("settings");
    EXPECT_FALSE(window.minimized);
    EXPECT_TRUE(window.focused);
    EXPECT_TRUE(window.visible);
}

TEST_F(SettingsWindowTest, StopsAtTheFirstFailingStep) {
    sim.world.failures["window_show"] = 1400;

    const Status opened = open_settings_window(app);

    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "Invalid window handle. (os error 1400)");
    const json icon = {{"window", "settings"}, {"op", "icon"}, {"width", 128}, {"height", 128}};
    EXPECT_EQ(sim.world.take_effects(), std::vector<json>{icon});
}

// The page ends a recording when it loses the focus, but a page released with its window cannot:
// closing the window must not leave the Left Shift tap off.
TEST_F(SettingsWindowTest, ClosingHidesTheWindowAndEndsAShortcutRecording) {
    hide_settings_on_close(app);
    context.state.shortcut_recording = true;

    sim.shell.user_closes("settings");

    EXPECT_FALSE(context.state.shortcut_recording.load());
    EXPECT_TRUE(sim.shell.has_window("settings"));
    EXPECT_FALSE(sim.world.windows.at("settings").visible);
}

} // namespace
} // namespace zentrivo
