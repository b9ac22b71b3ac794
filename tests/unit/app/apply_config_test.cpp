/*
 * Checks that saving settings runs as a chain that stops at the first error: value rules,
 * shortcut, sign-in entry in the Run key, settings file, broadcast. Each test saves into a
 * simulated system that records effects in order and fails the operations named in its failures
 * map. Nothing done before an error is rolled back, so the expected state tells how far the save
 * got. The last two tests cover replacing the legacy shortcut in a loaded record, which is then
 * stored and broadcast as well.
 */
#include "app/apply_config.h"

#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_writer.h"
#include "unit/support/config_test_support.h"

namespace zentrivo {
namespace {

using testing::SimApp;
using Json = nlohmann::json;

// Quotes keep a path with spaces in one piece when Windows starts a Run entry.
const std::string QUOTED_EXECUTABLE = std::string("\"") + sim::SimRunKey::executable + "\"";

// The running system before each save: an older record in the file, its combination registered,
// the Left Shift tap marked live so that any change of the flag shows, an old sign-in entry and a
// legacy one.
struct SavingWorld {
    SavingWorld() {
        old_record.activation_shortcut = "Ctrl+Alt+J";
        old_record.launch_at_startup = false;
        old_file = config_file_text(old_record).value();
        sim.put_settings_file(old_file);
        world().registered_shortcuts = {"Ctrl+Alt+J"};
        world().run_values = {{"Tamsoria", "\"C:\\old\\tamsoria.exe\""},
                              {"Zentrivo", "\"C:\\old\\zentrivo.exe\""}};
        sim.app.state().hook_activation = true;

        // Differs from the old record in the shortcut and the sign-in setting, so that both the
        // shortcut service and the Run key have work to do.
        new_record.activation_shortcut = "Ctrl+Alt+K";
        new_record.grid_opacity = 0.8;
        new_record.launch_at_startup = true;
    }

    sim::SimWorld& world() { return sim.sim.world; }

    SimApp sim;
    Config old_record;
    std::string old_file;
    Config new_record;
};

// One way for a save to fail. The inject function either plants an error in the world or spoils
// the record to be saved; the fields after it are the error text and the state expected once the
// save has been refused.
struct FailedStep {
    const char* name;
    std::function<void(sim::SimWorld&, Config&)> inject;
    const char* error;
    std::vector<std::string> registered;
    bool hook_activation;
    std::map<std::string, std::string> run_values;
    std::vector<Json> effects;
};

TEST(SaveSettings, StopsAtTheFailingStepAndKeepsWhatWasDone) {
    // Supplies only the Run values from before a save; each case below builds a world of its own.
    SavingWorld s;
    const std::map<std::string, std::string> untouched_run_values = s.world().run_values;
    const std::map<std::string, std::string> new_run_values = {{"Zentrivo", QUOTED_EXECUTABLE}};
    const std::vector<Json> shortcut_effects = {
        {{"shortcut_service", "unregister_all"}},
        {{"shortcut_service", "register"}, {"text", "Ctrl+Alt+K"}}};
    // Grows to the four effects of a save that got past the Run key: unregister, register, delete
    // the legacy entry, set the current one.
    std::vector<Json> sign_in_effects = shortcut_effects;
    sign_in_effects.push_back(
        {{"registry", "delete"}, {"name", "Tamsoria"}, {"data", "\"C:\\old\\tamsoria.exe\""}});
    sign_in_effects.push_back(
        {{"registry", "set"}, {"name", "Zentrivo"}, {"data", QUOTED_EXECUTABLE}});
    std::vector<Json> legacy_only_effects = shortcut_effects;
    // Index 2 is the deletion of the legacy entry. It comes before the new value is written, so it
    // is still carried out when that write fails.
    legacy_only_effects.push_back(sign_in_effects[2]);

    // The cases follow the order of the steps, so the expected effects grow from none to all four.
    // When registering fails, the old combination is already gone and the new one is not in place,
    // so none is registered; the flag stays true because only a successful registration clears it.
    // From the Run key on, the new combination is live and the flag is false.
    const FailedStep cases[] = {
        {"a broken value rule",
         [](sim::SimWorld&, Config& c) { c.text_size = 2; },
         "Text size must be between 8 and 28",
         {"Ctrl+Alt+J"},
         true,
         untouched_run_values,
         {}},
        {"unregistering",
         [](sim::SimWorld& w, Config&) { w.failures["unregister_shortcuts"] = 5; },
         "Access is denied. (os error 5)",
         {"Ctrl+Alt+J"},
         true,
         untouched_run_values,
         {}},
        {"registering",
         [](sim::SimWorld& w, Config&) { w.failures["register_shortcut"] = 5; },
         "Invalid or unavailable shortcut: Access is denied. (os error 5)",
         {},
         true,
         untouched_run_values,
         {shortcut_effects[0]}},
        {"a combination another program holds",
         [](sim::SimWorld& w, Config&) { w.shortcuts_taken = {"Ctrl+Alt+K"}; },
         "Invalid or unavailable shortcut: Hot key is already registered. (os error 1409)",
         {},
         true,
         untouched_run_values,
         {shortcut_effects[0]}},
        {"opening the Run key",
         [](sim::SimWorld& w, Config&) { w.failures["run_key_open"] = 5; },
         "Unable to update Windows startup setting: Access is denied. (0x80070005)",
         {"Ctrl+Alt+K"},
         false,
         untouched_run_values,
         shortcut_effects},
        {"writing the Run value",
         [](sim::SimWorld& w, Config&) { w.failures["run_key_set"] = 5; },
         "Unable to update Windows startup setting: Access is denied. (0x80070005)",
         {"Ctrl+Alt+K"},
         false,
         {{"Zentrivo", "\"C:\\old\\zentrivo.exe\""}},
         legacy_only_effects},
        {"finding the folder",
         [](sim::SimWorld& w, Config&) { w.failures["known_folder"] = 5; },
         "Access is denied. (os error 5)",
         {"Ctrl+Alt+K"},
         false,
         new_run_values,
         sign_in_effects},
        {"creating the folder",
         [](sim::SimWorld& w, Config&) { w.failures["create_config_dir"] = 5; },
         "Access is denied. (os error 5)",
         {"Ctrl+Alt+K"},
         false,
         new_run_values,
         sign_in_effects},
        {"writing the file",
         [](sim::SimWorld& w, Config&) { w.failures["write_config"] = 112; },
         "There is not enough space on the disk. (os error 112)",
         {"Ctrl+Alt+K"},
         false,
         new_run_values,
         sign_in_effects},
    };
    for (const FailedStep& c : cases) {
        SCOPED_TRACE(c.name);
        SavingWorld fresh;
        fresh.world().failures.clear();
        // A copy, since the first case spoils the record itself and not the world.
        Config record = fresh.new_record;
        c.inject(fresh.world(), record);

        const Status saved = apply_and_store_config(fresh.sim.app, record);

        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), c.error);
        EXPECT_EQ(fresh.world().registered_shortcuts, c.registered);
        EXPECT_EQ(fresh.sim.app.state().hook_activation.load(), c.hook_activation);
        EXPECT_EQ(fresh.world().run_values, c.run_values);
        // Compares the whole list, so an extra, missing or reordered effect fails the case too.
        EXPECT_EQ(fresh.world().take_effects(), c.effects);
        // Not even a failed write may touch the old file.
        EXPECT_EQ(fresh.sim.settings_file_content(), fresh.old_file);
        // The planted errors are removed first, so that reading the file back does not run into
        // them.
        fresh.world().failures.clear();
        EXPECT_EQ(load_config(fresh.sim.app.files()), fresh.old_record);
    }
}

TEST(SaveSettings, AFailedBroadcastComesAfterEverythingElseHappened) {
    SavingWorld s;
    // The broadcast is the last step, so its error becomes the result of a save that has already
    // registered the shortcut and written the file. A caller must not take a failed save to mean
    // that nothing changed.
    s.world().failures["emit"] = 1400;
    const Status saved = apply_and_store_config(s.sim.app, s.new_record);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Invalid window handle. (os error 1400)");
    EXPECT_EQ(s.world().registered_shortcuts, std::vector<std::string>{"Ctrl+Alt+K"});
    EXPECT_EQ(s.sim.settings_file_content(), config_file_text(s.new_record).value());
    // An emission that fails leaves no entry in the record of effects.
    for (const Json& effect : s.world().take_effects()) {
        EXPECT_FALSE(effect.contains("emit"));
    }
}

TEST(SaveSettings, AValidSaveAppliesStoresAndBroadcastsTheRecordInOrder) {
    SavingWorld s;
    ASSERT_TRUE(apply_and_store_config(s.sim.app, s.new_record).ok());

    // Writing the file is not among the recorded effects, so its content is checked separately
    // below. The legacy sign-in entry is deleted before the current one is set.
    const std::vector<Json> expected = {
        {{"shortcut_service", "unregister_all"}},
        {{"shortcut_service", "register"}, {"text", "Ctrl+Alt+K"}},
        {{"registry", "delete"}, {"name", "Tamsoria"}, {"data", "\"C:\\old\\tamsoria.exe\""}},
        {{"registry", "set"}, {"name", "Zentrivo"}, {"data", QUOTED_EXECUTABLE}},
        {{"emit", "config-updated"}, {"payload", config_to_json(s.new_record)}},
    };
    EXPECT_EQ(s.world().take_effects(), expected);
    EXPECT_FALSE(s.sim.app.state().hook_activation.load());
    EXPECT_EQ(s.sim.settings_file_content(), config_file_text(s.new_record).value());
    EXPECT_EQ(load_config(s.sim.app.files()), s.new_record);
}

TEST(SaveSettings, TheTapAndADisabledRecordLeaveNoCombinationRegistered) {
    SavingWorld s;
    struct Case {
        bool enabled;
        const char* shortcut;
        bool hook_activation;
    };
    // The tap is recognised in any letter case, as "leftSHIFT" shows. A disabled record clears the
    // flag whichever shortcut it names.
    const Case cases[] = {
        {true, "LeftShift", true},
        {true, "leftSHIFT", true},
        {false, "LeftShift", false},
        {false, "Ctrl+Alt+K", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut);
        SavingWorld fresh;
        // Starts from the opposite of the expected value, so a save that leaves the flag alone
        // fails the check.
        fresh.sim.app.state().hook_activation = !c.hook_activation;
        Config record = fresh.new_record;
        record.enabled = c.enabled;
        record.activation_shortcut = c.shortcut;
        ASSERT_TRUE(apply_and_store_config(fresh.sim.app, record).ok());
        // The world starts with "Ctrl+Alt+J" registered, so an empty list proves that the save
        // removed it.
        EXPECT_TRUE(fresh.world().registered_shortcuts.empty());
        EXPECT_EQ(fresh.sim.app.state().hook_activation.load(), c.hook_activation);
        // The record comes back as it was given: "leftSHIFT" keeps its spelling in the file.
        EXPECT_EQ(load_config(fresh.sim.app.files()), record);
    }
}

TEST(SaveSettings, TheShortcutPassesTheRuleAndReachesTheServiceUntrimmed) {
    SavingWorld s;
    s.new_record.activation_shortcut = " Ctrl+Alt+K";
    const Status saved = apply_and_store_config(s.sim.app, s.new_record);
    // The service's parser sees the leading space, so the refusal comes from registering, not
    // from the value rules.
    ASSERT_FALSE(saved.ok());
    // The part before the first plus sign is quoted with its space, which shows that nothing
    // trimmed the text on the way.
    EXPECT_EQ(saved.error(), "Invalid or unavailable shortcut: \" Ctrl\" is not a modifier; use "
                             "Ctrl, Alt, Shift or Meta before the key");
}

TEST(SaveSettings, TheLegacyShortcutIsMigratedOnlyInItsExactSpelling) {
    SavingWorld s;
    s.old_record.activation_shortcut = "Ctrl+Alt+Space";
    s.sim.put_settings_file(config_file_text(s.old_record).value());
    // Empties the record of effects, so that what is read later comes from the migration alone.
    s.world().take_effects();

    Config migrated = load_config(s.sim.app.files());
    // Changes the record in place and also stores it, so both the variable and the file are
    // compared with the expected record.
    migrate_legacy_shortcut(s.sim.app, migrated);

    Config expected = s.old_record;
    expected.activation_shortcut = "LeftShift";
    EXPECT_EQ(migrated, expected);
    EXPECT_EQ(load_config(s.sim.app.files()), expected);
    EXPECT_TRUE(s.sim.app.state().hook_activation.load());
    // The combination registered by the setup must be gone, as after any save that chooses the
    // tap.
    EXPECT_TRUE(s.world().registered_shortcuts.empty());
    const auto effects = s.world().take_effects();
    ASSERT_FALSE(effects.empty());
    // Only the last effect is checked here; the full order is the business of the test of a valid
    // save.
    EXPECT_EQ(effects.back(),
              (Json{{"emit", "config-updated"}, {"payload", config_to_json(expected)}}));

    // Different letter case, a trailing space and another combination each keep the record as it
    // is and cause no effect at all.
    for (const char* other : {"ctrl+alt+space", "Ctrl+Alt+Space ", "Ctrl+Alt+J"}) {
        SCOPED_TRACE(other);
        Config record = s.old_record;
        record.activation_shortcut = other;
        Config unchanged = record;
        migrate_legacy_shortcut(s.sim.app, unchanged);
        EXPECT_EQ(unchanged, record);
        EXPECT_TRUE(s.world().take_effects().empty());
    }
}

TEST(SaveSettings, AMigratedRecordThatCannotBeStoredIsStillUsed) {
    SavingWorld s;
    s.old_record.activation_shortcut = "Ctrl+Alt+Space";
    // Below the minimum of 8, so the save inside the migration stops at the value rules, before
    // the first effect.
    s.old_record.text_size = 2;
    // Turning a record into file text does not apply the value rules, which is how such a file can
    // be made here.
    const std::string file = config_file_text(s.old_record).value();
    s.sim.put_settings_file(file);
    s.world().take_effects();

    Config migrated = load_config(s.sim.app.files());
    migrate_legacy_shortcut(s.sim.app, migrated);

    // The record in memory has the tap although the file still names the old combination, so
    // loading that file again would give the legacy shortcut once more.
    EXPECT_EQ(migrated.activation_shortcut, "LeftShift");
    EXPECT_EQ(migrated.text_size, 2u);
    EXPECT_EQ(s.sim.settings_file_content(), file);
    EXPECT_TRUE(s.world().take_effects().empty());
}

} // namespace
} // namespace zentrivo
