/*
 * Checks how ArgumentReader turns the JSON arguments of one command into typed values, and the
 * exact text it gives when it refuses one. A reader is built from a command name and the parsed
 * arguments, asked for values by key, and then questioned through failed() and refusal(). The
 * table test sends its rows through read(), which reduces the differently typed results to text so
 * that one loop can judge them. The other two tests use the reader directly, to compare a whole
 * Config and to show that a refusal stays in force for later reads.
 */
#include "command_arguments/argument_reader.h"

#include <gtest/gtest.h>

namespace zentrivo {
namespace {

// Selects the reader method that read() calls for a table row.
enum class Kind { int32, character, text, boolean, config };

// One table row: args is the whole argument text, in which the test looks up the key `v` on behalf
// of a command called `cmd`.
struct Case {
    Kind kind;
    const char* args;
    // Empty: the argument is read. Otherwise the whole refusal text.
    const char* refusal;
};

// Reduces an optional of some type to text, with an empty string for a value that was not read. An
// accepted empty text also comes out empty, so for Kind::text the result alone cannot tell success
// from refusal and the caller must ask failed().
std::string read(Kind kind, ArgumentReader& reader, std::string_view key) {
    switch (kind) {
    case Kind::int32: {
        const auto value = reader.int32(key);
        return value ? std::to_string(*value) : "";
    }
    case Kind::character:
        return reader.character(key).value_or("");
    case Kind::text:
        return reader.text(key).value_or("");
    // Presence is tested before content, so an accepted false becomes "false" and is not mistaken
    // for a refusal.
    case Kind::boolean: {
        const auto value = reader.boolean(key);
        return value ? (*value ? "true" : "false") : "";
    }
    // Only the presence of the record is reported here; its members are compared in
    // ReadsTheRecordByTheMemberRulesOfTheFile.
    case Kind::config: {
        const auto value = reader.config(key);
        return value ? "config" : "";
    }
    }
    // The enumerators all return inside the switch; this gives a result for a value outside them.
    return "";
}

// The refusals separate a wrong type from a right type with an unusable value. For int32,
// 2147483647 is read, 2147483648 is an invalid value, and 1.0 is an invalid type although it is
// whole. A character is counted by code point and not by byte: the emoji takes four bytes in UTF-8
// and is read, while the two-byte "AS" is refused. Arguments that are null as a whole are answered
// like an object without the key.
TEST(ArgumentReader, ReadsOrRefusesEachKindWithTheExactText) {
    const Case cases[] = {
        {Kind::int32, R"({"v": 5})", ""},
        {Kind::int32, R"({"v": -2147483648})", ""},
        {Kind::int32, R"({"v": 2147483647})", ""},
        {Kind::int32, R"({"v": 2147483648})",
         "invalid args `v` for command `cmd`: invalid value: integer `2147483648`, expected i32"},
        {Kind::int32, R"({"v": -2147483649})",
         "invalid args `v` for command `cmd`: invalid value: integer `-2147483649`, expected i32"},
        {Kind::int32, R"({"v": 1.5})",
         "invalid args `v` for command `cmd`: invalid type: floating point `1.5`, expected i32"},
        {Kind::int32, R"({"v": 1.0})",
         "invalid args `v` for command `cmd`: invalid type: floating point `1.0`, expected i32"},
        {Kind::int32, R"({"v": 1e2})",
         "invalid args `v` for command `cmd`: invalid type: floating point `100.0`, expected i32"},
        {Kind::int32, R"({"v": "1"})",
         "invalid args `v` for command `cmd`: invalid type: string \"1\", expected i32"},
        {Kind::int32, R"({"v": null})",
         "invalid args `v` for command `cmd`: invalid type: null, expected i32"},
        {Kind::character, R"({"v": "a"})", ""},
        {Kind::character, R"({"v": "é"})", ""},
        {Kind::character, R"({"v": "😀"})", ""},
        {Kind::character, R"({"v": "AS"})",
         "invalid args `v` for command `cmd`: invalid value: string \"AS\", expected a character"},
        {Kind::character, R"({"v": ""})",
         "invalid args `v` for command `cmd`: invalid value: string \"\", expected a character"},
        {Kind::character, R"({"v": 1})",
         "invalid args `v` for command `cmd`: invalid type: integer `1`, expected a character"},
        {Kind::text, R"({"v": ""})", ""},
        {Kind::text, R"({"v": ["x"]})",
         "invalid args `v` for command `cmd`: invalid type: sequence, expected a string"},
        {Kind::boolean, R"({"v": true})", ""},
        {Kind::boolean, R"({"v": 0})",
         "invalid args `v` for command `cmd`: invalid type: integer `0`, expected a boolean"},
        {Kind::boolean, R"({"v": {}})",
         "invalid args `v` for command `cmd`: invalid type: map, expected a boolean"},
        {Kind::boolean, R"({})",
         "invalid args `v` for command `cmd`: command cmd missing required key v"},
        {Kind::boolean, R"(null)",
         "invalid args `v` for command `cmd`: command cmd missing required key v"},
        {Kind::boolean, R"({"V": true})",
         "invalid args `v` for command `cmd`: command cmd missing required key v"},
        {Kind::config, R"({"v": {}})", ""},
        {Kind::config, R"({"v": {"Enabled": 3, "other": null}})", ""},
        {Kind::config, R"({"v": "x"})",
         "invalid args `v` for command `cmd`: invalid type: string \"x\", expected struct Config"},
        {Kind::config, R"({"v": []})",
         "invalid args `v` for command `cmd`: invalid type: sequence, expected struct Config"},
        {Kind::config, R"({"v": {"text_size": 14.0}})",
         "invalid args `v` for command `cmd`: invalid type: floating point `14.0`, expected u32 "
         "in member `text_size` of struct Config"},
        {Kind::config, R"({"v": {"text_size": -1}})",
         "invalid args `v` for command `cmd`: invalid value: integer `-1`, expected u32 in member "
         "`text_size` of struct Config"},
        {Kind::config, R"({"v": {"scroll_speed": "120"}})",
         "invalid args `v` for command `cmd`: invalid type: string \"120\", expected i32 in member "
         "`scroll_speed` of struct Config"},
        {Kind::config, R"({"v": {"enabled": null}})",
         "invalid args `v` for command `cmd`: invalid type: null, expected a boolean in member "
         "`enabled` of struct Config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const nlohmann::json args = nlohmann::json::parse(c.args);
        ArgumentReader reader("cmd", args);
        const std::string value = read(c.kind, reader, "v");
        if (std::string(c.refusal).empty()) {
            EXPECT_FALSE(reader.failed()) << reader.refusal();
            // An accepted argument must also yield a value. Text is exempt because an empty string
            // is a legitimate text.
            EXPECT_FALSE(value.empty() && c.kind != Kind::text);
        } else {
            // ASSERT leaves the whole test, so a row that is wrongly accepted also stops the rows
            // after it.
            ASSERT_TRUE(reader.failed());
            EXPECT_EQ(reader.refusal(), c.refusal);
        }
    }
}

// A record given as an argument may be partial. The integer 7 is taken for the floating-point
// base_speed, text_size reaches the top of its unsigned 32-bit range, the leading space of the
// shortcut is kept, and the unknown member is skipped with everything nested in it.
TEST(ArgumentReader, ReadsTheRecordByTheMemberRulesOfTheFile) {
    const nlohmann::json args = nlohmann::json::parse(
        R"({"config": {"enabled": false, "base_speed": 7, "text_size": 4294967295,
                       "activation_shortcut": " Ctrl+Alt+K", "unknown": [1, {"a": null}]}})");
    ArgumentReader reader("save_config", args);
    const std::optional<Config> config = reader.config("config");
    ASSERT_TRUE(config.has_value()) << reader.refusal();
    // Starting from the defaults makes the final comparison also prove that members absent from
    // the arguments received their default values.
    Config expected = default_config();
    expected.enabled = false;
    expected.base_speed = 7.0;
    expected.text_size = 4294967295u;
    expected.activation_shortcut = " Ctrl+Alt+K";
    EXPECT_EQ(*config, expected);
}

TEST(ArgumentReader, KeepsTheFirstRefusalAndReadsNothingAfterIt) {
    const nlohmann::json args = nlohmann::json::parse(R"({"dx": 1.5, "dy": 3})");
    ArgumentReader reader("move_pointer_relative", args);
    EXPECT_FALSE(reader.int32("dx").has_value());
    // dy holds a valid 3, yet it gives nothing because dx has already been refused.
    EXPECT_FALSE(reader.int32("dy").has_value());
    // A missing key would have a refusal text of its own; the comparison below shows that it does
    // not replace the one for dx.
    EXPECT_FALSE(reader.int32("missing").has_value());
    EXPECT_EQ(reader.refusal(), "invalid args `dx` for command `move_pointer_relative`: invalid "
                                "type: floating point `1.5`, expected i32");
}

} // namespace
} // namespace zentrivo
