/*
 * Checks the settings file in both directions: what load_config makes of its text, and what
 * write_config leaves on disk for a record. Loading always ends in a usable Config, as
 * unacceptable text gives the complete defaults, whereas writing reports a failure through its
 * Status. The tests run on a simulated application with a settings file that can be seeded and
 * read back, and inject system failures through world.failures. Successful writes are loaded again
 * to show that the two directions agree, and failed ones are followed by a look at the previous
 * file.
 */
#include <functional>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "config/config.h"
#include "config/config_writer.h"
#include "unit/support/config_test_support.h"

namespace zentrivo {
namespace {

using testing::SimApp;

// Changes a copy of the defaults, so a table row can name just the fields in which its expected
// record differs.
Config with(const std::function<void(Config&)>& change) {
    Config config = default_config();
    change(config);
    return config;
}

// Must stand before the tables that use it; namespace constants of one source file are initialised
// in the order written.
const Config DEFAULTS = default_config();
// Differs from the defaults in one field. Many bad files below also carry a valid "enabled":
// false. If a loader kept the good members of such a file, the result would be this record and not
// DEFAULTS, which is how the fallback as a whole is told from a fallback by member.
const Config DISABLED = with([](Config& c) { c.enabled = false; });

struct ReadCase {
    const char* name;
    // nullopt: there is no file at all.
    std::optional<std::string> content;
    Config expected;
};

// One unacceptable part rejects the entire file. In {"text_size": 14.0, "enabled": false} the
// float is no unsigned number, so enabled also returns to its default of true. Names match exactly
// after escapes are decoded. A name repeated at the top level rejects the file even if it is
// unknown, but a repetition inside a skipped value does not. An integer is accepted where a float
// is wanted, never the reverse.
TEST(SettingsFile, ReadsByTheRulesAndFallsBackToTheDefaultsAsAWhole) {
    const ReadCase cases[] = {
        {"no file", std::nullopt, DEFAULTS},
        {"empty file", "", DEFAULTS},
        {"null", "null", DEFAULTS},
        {"a number", "42", DEFAULTS},
        {"an array", R"([{"enabled": false}])", DEFAULTS},
        {"one member, the rest defaulted", R"({"enabled": false})", DISABLED},
        {"empty object", "{}", DEFAULTS},
        {"name in other letter case", R"({"Enabled": false})", DEFAULTS},
        {"escaped name", R"({"enabl\u0065d": false})", DISABLED},
        {"unknown members of any kind skipped",
         R"({"x": {"deep": [1, null, {"y": "z"}]}, "n": null, "enabled": false})", DISABLED},
        {"duplicates inside a skipped value", R"({"x": {"a": 1, "a": 2}, "enabled": false})",
         DISABLED},
        {"unknown member not well-formed", R"({"x": nul, "enabled": false})", DEFAULTS},
        {"whole number as unsigned float", R"({"text_size": 14.0, "enabled": false})", DEFAULTS},
        {"negative unsigned", R"({"text_size": -1, "enabled": false})", DEFAULTS},
        {"exponent unsigned", R"({"text_size": 1e1, "enabled": false})", DEFAULTS},
        {"unsigned at its maximum", R"({"text_size": 4294967295})",
         with([](Config& c) { c.text_size = 4294967295u; })},
        {"unsigned above its maximum", R"({"text_size": 4294967296, "enabled": false})", DEFAULTS},
        {"no range rule on loading", R"({"text_size": 100, "grid_line_color": "red"})",
         with([](Config& c) {
             // Neither value is judged on loading: the file is checked for types and number
             // ranges, not for what makes a sensible setting.
             c.text_size = 100;
             c.grid_line_color = "red";
         })},
        {"scroll speed as a string", R"({"scroll_speed": "120", "enabled": false})", DEFAULTS},
        {"scroll speed at its minimum", R"({"scroll_speed": -2147483648})",
         with([](Config& c) { c.scroll_speed = std::numeric_limits<std::int32_t>::min(); })},
        {"scroll speed above its range", R"({"scroll_speed": 2147483648, "enabled": false})",
         DEFAULTS},
        {"integer for a float", R"({"base_speed": 8})",
         with([](Config& c) { c.base_speed = 8.0; })},
        {"exponent for a float", R"({"acceleration": -25e-2})",
         with([](Config& c) { c.acceleration = -0.25; })},
        {"float out of double range", R"({"base_speed": 1e400, "enabled": false})", DEFAULTS},
        {"float as a string", R"({"grid_opacity": "0.5", "enabled": false})", DEFAULTS},
        {"null for a boolean", R"({"enabled": null})", DEFAULTS},
        {"null for a text", R"({"activation_shortcut": null, "enabled": false})", DEFAULTS},
        {"object for a boolean", R"({"continuous_mode": {}, "enabled": false})", DEFAULTS},
        {"array for a text", R"({"text_color": ["#ffffff"], "enabled": false})", DEFAULTS},
        {"member twice", R"({"enabled": false, "enabled": false})", DEFAULTS},
        {"unknown member twice", R"({"x": 1, "x": 1, "enabled": false})", DEFAULTS},
        {"byte-order mark", "\xEF\xBB\xBF{\"enabled\": false}", DEFAULTS},
        {"text after the object", R"({"enabled": false} x)", DEFAULTS},
        {"two objects", R"({"enabled": false}{})", DEFAULTS},
        {"trailing comma", R"({"enabled": false,})", DEFAULTS},
        {"JSON whitespace around", " \t\r\n{\"enabled\": false}\n\t \r", DISABLED},
        {"form feed before", "\f{\"enabled\": false}", DEFAULTS},
        {"no-break space before", "\xC2\xA0{\"enabled\": false}", DEFAULTS},
        {"invalid UTF-8 in a field", "{\"activation_shortcut\": \"\xFF\", \"enabled\": false}",
         DEFAULTS},
        {"invalid UTF-8 in a skipped member", "{\"x\": \"\xC0\xAF\", \"enabled\": false}",
         DEFAULTS},
        {"lone surrogate escape", R"({"activation_shortcut": "\ud800", "enabled": false})",
         DEFAULTS},
        {"non-ASCII text", "{\"activation_shortcut\": \"Ctrl+\xC3\xA9\"}",
         with([](Config& c) { c.activation_shortcut = "Ctrl+\xC3\xA9"; })},
        {"every field",
         R"({"enabled": false, "activation_shortcut": "Ctrl+Alt+K", "grid_opacity": 1,
             "grid_line_color": "#000000", "text_color": "#ABCDEF", "text_size": 28,
             "target_preview_ms": 500, "base_speed": 30.5, "acceleration": 0.05,
             "scroll_speed": -30, "continuous_mode": true, "follow_pointer_monitor": false,
             "launch_at_startup": false})",
         Config{false, "Ctrl+Alt+K", 1.0, "#000000", "#ABCDEF", 28, 500, 30.5, 0.05, -30, true,
                false, false}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimApp sim;
        // Without content no file is created, which keeps "no file" distinct from "empty file".
        if (c.content) {
            sim.put_settings_file(*c.content);
        }
        EXPECT_EQ(load_config(sim.app.files()), c.expected);
        // Loading never repairs or creates the file.
        EXPECT_EQ(sim.settings_file_content(), c.content.value_or("<missing>"));
    }
}

// The file is valid and would give DISABLED if it were read, so getting the defaults proves that
// the failed folder lookup, and not the content, decided the result.
TEST(SettingsFile, LoadingGivesTheDefaultsWhenTheFolderIsUnknown) {
    SimApp sim;
    sim.put_settings_file(R"({"enabled": false})");
    sim.sim.world.failures["known_folder"] = 5;
    EXPECT_EQ(load_config(sim.app.files()), DEFAULTS);
}

// The exact text for the defaults: fields in record order, two spaces of indentation, whole floats
// with a decimal part such as 7.0, and no line break after the closing brace. Failure tests below
// also use it as the earlier file that must survive.
constexpr const char* DEFAULT_FILE = "{\n"
                                     "  \"enabled\": true,\n"
                                     "  \"activation_shortcut\": \"LeftShift\",\n"
                                     "  \"grid_opacity\": 0.55,\n"
                                     "  \"grid_line_color\": \"#ffffff\",\n"
                                     "  \"text_color\": \"#ffffff\",\n"
                                     "  \"text_size\": 14,\n"
                                     "  \"target_preview_ms\": 0,\n"
                                     "  \"base_speed\": 7.0,\n"
                                     "  \"acceleration\": 0.18,\n"
                                     "  \"scroll_speed\": 120,\n"
                                     "  \"continuous_mode\": false,\n"
                                     "  \"follow_pointer_monitor\": true,\n"
                                     "  \"launch_at_startup\": true\n"
                                     "}";

TEST(SettingsFile, WritesTheDefaultsAsTheFifteenLineForm) {
    SimApp sim;
    ASSERT_TRUE(write_config(sim.app.files(), default_config()).ok());
    EXPECT_EQ(sim.settings_file_content(), DEFAULT_FILE);
    EXPECT_EQ(load_config(sim.app.files()), DEFAULTS);
}

// The values are picked for their written forms. The quote, backslash and tab must be escaped
// while the é stays as its UTF-8 bytes. The sum 0.1 + 0.2 needs all its digits,
// 0.30000000000000004, to read back as the same double, and 1e21 is written with an exponent.
TEST(SettingsFile, WritesEveryValueInItsJsonFormAndReadsItBack) {
    // The values are positional and have to follow the field order of Config. The lowest scroll
    // speed is written as a subtraction because 2147483648 does not fit an int before a minus sign
    // is applied.
    const Config record{
        false, "Ctrl+\"Q\"\\\t\xC3\xA9", 0.1 + 0.2, "#ABCDEF", "#00ff00", 4294967295u, 500, 30.0,
        1e21,  -2147483647 - 1,          true,      false,     false};
    SimApp sim;
    ASSERT_TRUE(write_config(sim.app.files(), record).ok());
    EXPECT_EQ(sim.settings_file_content(),
              "{\n"
              "  \"enabled\": false,\n"
              "  \"activation_shortcut\": \"Ctrl+\\\"Q\\\"\\\\\\t\xC3\xA9\",\n"
              "  \"grid_opacity\": 0.30000000000000004,\n"
              "  \"grid_line_color\": \"#ABCDEF\",\n"
              "  \"text_color\": \"#00ff00\",\n"
              "  \"text_size\": 4294967295,\n"
              "  \"target_preview_ms\": 500,\n"
              "  \"base_speed\": 30.0,\n"
              "  \"acceleration\": 1e+21,\n"
              "  \"scroll_speed\": -2147483648,\n"
              "  \"continuous_mode\": true,\n"
              "  \"follow_pointer_monitor\": false,\n"
              "  \"launch_at_startup\": false\n"
              "}");
    // Exact equality, also for the floating-point fields: nothing may be rounded on the way
    // through the file.
    EXPECT_EQ(load_config(sim.app.files()), record);
}

// The same members, order and number forms as in the file, without the whitespace.
TEST(SettingsFile, CompactFormListsTheMembersInFieldOrder) {
    EXPECT_EQ(config_json_text(default_config()).value(),
              R"({"enabled":true,"activation_shortcut":"LeftShift","grid_opacity":0.55,)"
              R"("grid_line_color":"#ffffff","text_color":"#ffffff","text_size":14,)"
              R"("target_preview_ms":0,"base_speed":7.0,"acceleration":0.18,"scroll_speed":120,)"
              R"("continuous_mode":false,"follow_pointer_monitor":true,"launch_at_startup":true})");
}

// One injected failure: the operation is the key in world.failures, the code is the system error
// it returns, and the error is the full text expected from write_config.
struct WriteFailure {
    const char* operation;
    std::uint32_t code;
    const char* error;
};

// Fails the write at a different step in each row. Whatever the step, the Status carries the
// system message with its code, and the earlier file stays as it was.
TEST(SettingsFile, AFailedWriteReportsItsStepAndKeepsThePreviousFile) {
    const WriteFailure cases[] = {
        {"known_folder", 5, "Access is denied. (os error 5)"},
        {"create_config_dir", 5, "Access is denied. (os error 5)"},
        {"write_config", 112, "There is not enough space on the disk. (os error 112)"},
    };
    for (const WriteFailure& c : cases) {
        SCOPED_TRACE(c.operation);
        SimApp sim;
        sim.put_settings_file(DEFAULT_FILE);
        sim.sim.world.failures[c.operation] = c.code;
        // Writes a record that differs from the seeded file, so even a completed or partial
        // replacement would show in the comparison below.
        const Status written = write_config(sim.app.files(), DISABLED);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), c.error);
        EXPECT_EQ(sim.settings_file_content(), DEFAULT_FILE);
    }
}

TEST(SettingsFile, ARealFolderFailureCarriesTheSystemText) {
    SimApp sim;
    // A plain file where the settings folder belongs makes creating the folder fail for real.
    std::ofstream(sim.settings_file().parent_path()) << "in the way";
    const Status written = write_config(sim.app.files(), DEFAULTS);
    ASSERT_FALSE(written.ok());
    // This failure comes from the real file system, so the test asks only for the form of the text
    // and not for a particular code or message.
    EXPECT_NE(written.error().find(" (os error "), std::string::npos) << written.error();
}

// JSON has no notation for NaN or infinity, and the byte 0xFF cannot occur in UTF-8. Such a record
// is refused with a text that names the field, and the existing file is not touched.
TEST(SettingsFile, ARecordWithoutAJsonFormIsNotWritten) {
    const std::pair<Config, const char*> cases[] = {
        {with([](Config& c) { c.grid_opacity = std::numeric_limits<double>::quiet_NaN(); }),
         "The setting grid_opacity is NaN, which JSON cannot represent"},
        {with([](Config& c) { c.base_speed = -std::numeric_limits<double>::infinity(); }),
         "The setting base_speed is -inf, which JSON cannot represent"},
        {with([](Config& c) { c.text_color = "#ff\xFF"; }),
         "The setting text_color is not valid UTF-8 text"},
    };
    for (const auto& [record, error] : cases) {
        SCOPED_TRACE(error);
        SimApp sim;
        sim.put_settings_file(DEFAULT_FILE);
        const Status written = write_config(sim.app.files(), record);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), error);
        EXPECT_EQ(sim.settings_file_content(), DEFAULT_FILE);
    }
}

// Starts with a file in place so that the write has something to replace. Afterwards the folder
// must hold exactly one entry, and loading it must give the new record; together these show that
// the entry is the settings file itself and not a leftover.
TEST(SettingsFile, ReplacingTheFileLeavesNoTemporaryFileBehind) {
    SimApp sim;
    sim.put_settings_file("old content");
    ASSERT_TRUE(write_config(sim.app.files(), DISABLED).ok());
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(sim.settings_file().parent_path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(load_config(sim.app.files()), DISABLED);
}

} // namespace
} // namespace zentrivo
