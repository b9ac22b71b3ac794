/*
 * Checks that the sign-in setting is carried over to the values of the Windows Run key. A table of
 * cases fills a simulated key, makes chosen operations fail and compares both the error text and
 * the values left behind, then repeats each successful call to show that it settles. A second,
 * hand-written key covers what the simulation leaves out: line breaks in system messages and the
 * closing of the key.
 */
#include "app/launch_at_sign_in.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "platform/win32_model/run_key_launcher.h"
#include "unit/support/config_test_support.h"

namespace zentrivo {
namespace {

using Values = std::map<std::string, std::string>;
// A Run value is a command line, so the path is quoted to stay one item even if it contains
// spaces.
const std::string QUOTED_EXECUTABLE = std::string("\"") + sim::SimRunKey::executable + "\"";
const std::string UNABLE = "Unable to update Windows startup setting: ";

struct Case {
    const char* name;
    bool enable;
    Values before;
    std::map<std::string, std::uint32_t> failures;
    // Empty: success.
    std::string error;
    // Compared after failures too, because a call that fails halfway may already have changed the
    // key.
    Values after;
};

TEST(LaunchAtSignIn, MakesTheRunValueFollowTheSetting) {
    const Values legacy = {{"Tamsoria", "\"C:\\a.exe\""}, {"Ostravel", "\"C:\\b.exe\""}};
    const Values legacy_and_entry = {{"Tamsoria", "x"},
                                     {"Ostravel", "y"},
                                     {"Zentrivo", "\"C:\\old place\\zentrivo.exe\""},
                                     {"Other", "z"}};
    // The failing cases fix the order of steps. If the key cannot be opened, the legacy values
    // remain; if the write fails or the executable path is unknown, they are already gone, so they
    // are removed first. Error codes appear as an HRESULT that keeps the low 16 bits: 5 becomes
    // 0x80070005 and 0x12345 becomes 0x80072345.
    const Case cases[] = {
        {"on, legacy values removed", true, legacy, {}, "", {{"Zentrivo", QUOTED_EXECUTABLE}}},
        {"on, entry rewritten for the current path",
         true,
         legacy_and_entry,
         {},
         "",
         {{"Zentrivo", QUOTED_EXECUTABLE}, {"Other", "z"}}},
        {"off, entry and legacy values removed", false, legacy_and_entry, {}, "", {{"Other", "z"}}},
        {"off, no entry", false, {}, {}, "", {}},
        {"key cannot be opened",
         true,
         legacy,
         {{"run_key_open", 5}},
         UNABLE + "Access is denied. (0x80070005)",
         legacy},
        {"value cannot be written",
         true,
         legacy,
         {{"run_key_set", 5}},
         UNABLE + "Access is denied. (0x80070005)",
         {}},
        {"code without a system message",
         true,
         {},
         {{"run_key_set", 0x12345}},
         UNABLE + "0x80072345",
         {}},
        {"value cannot be deleted",
         false,
         {{"Zentrivo", "x"}},
         {{"run_key_delete", 5}},
         UNABLE + "Access is denied. (0x80070005)",
         {{"Zentrivo", "x"}}},
        {"executable path unknown",
         true,
         legacy,
         {{"exe_path", 6}},
         "The handle is invalid. (os error 6)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SimApp sim;
        sim.sim.world.run_values = c.before;
        // Failures are set per operation, so the steps before the failing one still run and leave
        // their mark on the values.
        for (const auto& [operation, code] : c.failures) {
            sim.sim.world.failures[operation] = code;
        }
        const Status synced = sync_launch_at_sign_in(sim.sim.sign_in, c.enable);
        if (c.error.empty()) {
            EXPECT_TRUE(synced.ok()) << synced.error();
        } else {
            ASSERT_FALSE(synced.ok());
            EXPECT_EQ(synced.error(), c.error);
        }
        EXPECT_EQ(sim.sim.world.run_values, c.after);
        if (c.error.empty()) {
            // Calling again with the same setting changes nothing.
            EXPECT_TRUE(sync_launch_at_sign_in(sim.sim.sign_in, c.enable).ok());
            EXPECT_EQ(sim.sim.world.run_values, c.after);
        }
    }
}

// A Run key whose system messages end the way Windows' do, with a line break, and that records
// whether it was closed.
class RecordingRunKey final : public RunKey {
public:
    RegistryError set_result;
    int close_count = 0;

    RegistryError open_for_set_value() override { return {}; }
    RegistryError set_string_value(std::string_view, std::string_view) override {
        return set_result;
    }
    // Code 2 is the Windows code for something not found, so in this key every value is already
    // absent.
    RegistryError delete_value(std::string_view) override { return {2, "not found\r\n"}; }
    void close() override { ++close_count; }
    Result<std::string> executable_path() override { return std::string("C:\\z.exe"); }
};

TEST(LaunchAtSignIn, TrimsTheSystemMessageAndClosesTheKey) {
    RecordingRunKey run_key;
    RunKeyLauncher launcher(run_key);
    // The message ends in a line break, which must be cut off before the code in brackets is
    // appended.
    run_key.set_result = {5, "Access is denied.\r\n"};
    const Status synced = sync_launch_at_sign_in(launcher, true);
    ASSERT_FALSE(synced.ok());
    EXPECT_EQ(synced.error(), UNABLE + "Access is denied. (0x80070005)");
    // The write failed and the key was still closed, exactly once. The count of 2 further down
    // shows the same for a call that succeeds.
    EXPECT_EQ(run_key.close_count, 1);

    // Removing a value that does not exist is what was asked for.
    EXPECT_TRUE(sync_launch_at_sign_in(launcher, false).ok());
    EXPECT_EQ(run_key.close_count, 2);
}

} // namespace
} // namespace zentrivo
