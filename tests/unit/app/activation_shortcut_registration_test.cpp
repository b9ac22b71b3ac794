/*
 * Checks how the activation shortcut is put into force at start and on a later change. A
 * combination goes to the shortcut service and clears hook_activation, while the tap "LeftShift"
 * registers nothing and sets it. Each test runs against a simulated app whose world lists the
 * registered shortcuts and records the effects.
 */
#include "app/apply_config.h"

#include <gtest/gtest.h>

#include "unit/support/config_test_support.h"

namespace zentrivo {
namespace {

// The last two fields are the state expected after the call, on failure as well: a combination
// that is already taken leaves nothing registered and the flag as it was.
struct StartCase {
    const char* name;
    bool enabled;
    const char* shortcut;
    std::vector<std::string> taken;
    // Empty: success.
    const char* error;
    std::vector<std::string> registered;
    bool hook_activation;
};

TEST(ActivationShortcut, AtStartRegistersWithoutUnregisteringAndPassesTheServiceTextOn) {
    const StartCase cases[] = {
        {"tap", true, "LeftShift", {}, "", {}, true},
        {"combination", true, "Ctrl+Alt+K", {}, "", {"Ctrl+Alt+K"}, false},
        {"disabled combination", false, "Ctrl+Alt+K", {}, "", {}, false},
        {"disabled tap", false, "leftshift", {}, "", {}, false},
        {"combination held by another program",
         true,
         "Ctrl+Alt+K",
         {"Ctrl+Alt+K"},
         "Hot key is already registered. (os error 1409)",
         {},
         true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SimApp sim;
        // Combinations listed here are refused by the simulated service as held by another
        // program.
        sim.sim.world.shortcuts_taken = c.taken;
        // A flag that is left alone on failure shows as the opposite of what success would set.
        sim.app.state().hook_activation = true;
        Config config = default_config();
        config.enabled = c.enabled;
        config.activation_shortcut = c.shortcut;

        const Status applied = apply_startup_shortcut(sim.app, config);

        if (std::string(c.error).empty()) {
            EXPECT_TRUE(applied.ok()) << applied.error();
        } else {
            ASSERT_FALSE(applied.ok());
            EXPECT_EQ(applied.error(), c.error);
        }
        EXPECT_EQ(sim.sim.world.registered_shortcuts, c.registered);
        EXPECT_EQ(sim.app.state().hook_activation.load(), c.hook_activation);
        // Replacing a shortcut on save begins with unregister_all; at start this effect must not
        // appear, whatever the outcome.
        for (const auto& effect : sim.sim.world.take_effects()) {
            EXPECT_NE(effect, (nlohmann::json{{"shortcut_service", "unregister_all"}}));
        }
    }
}

TEST(ActivationShortcut, SavingSwitchesBetweenACombinationAndTheTap) {
    testing::SimApp sim;
    Config config = default_config();
    config.activation_shortcut = "Ctrl+Alt+K";
    ASSERT_TRUE(register_activation_shortcut(sim.app, config).ok());
    EXPECT_EQ(sim.sim.world.registered_shortcuts, std::vector<std::string>{"Ctrl+Alt+K"});
    EXPECT_FALSE(sim.app.state().hook_activation.load());

    // The switch to the tap must also remove the combination registered above, or both would
    // activate the overlay.
    config.activation_shortcut = "LeftShift";
    ASSERT_TRUE(register_activation_shortcut(sim.app, config).ok());
    EXPECT_TRUE(sim.sim.world.registered_shortcuts.empty());
    EXPECT_TRUE(sim.app.state().hook_activation.load());
}

} // namespace
} // namespace zentrivo
