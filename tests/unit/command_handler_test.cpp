/*
 * Runs commands through handle_command against a simulated application and checks both the reply
 * and what is left behind in the settings file or the shared state. An empty optional means that
 * the name is not a command, while a reply with ok unset means that a known command refused or
 * failed and carries its text as the value. The tests follow a call from the name lookup through
 * argument reading to the effect of the command.
 */
#include "app/commands/command_handler.h"

#include <gtest/gtest.h>

#include "config/config_writer.h"
#include "config_test_support.h"

namespace zentrivo {
namespace {

using Json = nlohmann::json;

// Issues the command in the name of the settings window. The arguments must be well-formed JSON,
// because Json::parse throws on anything else.
std::optional<CommandReply> call(testing::SimApp& sim, std::string_view command, const char* args) {
    return handle_command(sim.app, command, Json::parse(args), "settings");
}

TEST(CommandHandler, OnlyExactNamesAreHandled) {
    testing::SimApp sim;
    for (const char* name : {"Get_config", "get_config ", "", "get-config", "unknown"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(call(sim, name, "{}").has_value());
    }
}

// The second call sees a file that was put in place after the first, so the answer follows the
// current file. The command takes no arguments and accepts null as readily as an empty object.
TEST(CommandHandler, GetConfigAnswersTheFileOrTheDefaults) {
    testing::SimApp sim;
    auto reply = call(sim, "get_config", "{}");
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(reply->value, config_to_json(default_config()));
    EXPECT_EQ(reply->value["target_preview_ms"], 0);

    sim.put_settings_file(R"({"target_preview_ms": 90, "base_speed": 7})");
    reply = call(sim, "get_config", "null");
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(reply->value["target_preview_ms"], 90);
    // The type needs its own check because the JSON library compares 7 and 7.0 as equal.
    EXPECT_TRUE(reply->value["base_speed"].is_number_float());
}

TEST(CommandHandler, SaveConfigRefusesBadArgumentsBeforeDoingAnything) {
    struct Case {
        const char* args;
        const char* refusal;
    };
    const Case cases[] = {
        {"{}", "invalid args `config` for command `save_config`: command save_config missing "
               "required key config"},
        {R"({"config": {"enabled": "yes"}})",
         "invalid args `config` for command `save_config`: invalid type: string \"yes\", expected "
         "a boolean in member `enabled` of struct Config"},
        {R"({"config": 7})", "invalid args `config` for command `save_config`: invalid type: "
                             "integer `7`, expected struct Config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // A fresh application for each row, so an effect or a file found afterwards can only come
        // from this call.
        testing::SimApp sim;
        const auto reply = call(sim, "save_config", c.args);
        ASSERT_TRUE(reply.has_value());
        EXPECT_FALSE(reply->ok);
        EXPECT_EQ(reply->value, c.refusal);
        EXPECT_TRUE(sim.sim.world.take_effects().empty());
        EXPECT_EQ(sim.settings_file_content(), "<missing>");
    }
}

// The first save stores a complete record: the defaults with text_size 20, without the unknown
// member. The second passes argument reading, since 29 is a valid unsigned number, and is then
// stopped by the range rule, whose text has no "invalid args" prefix.
TEST(CommandHandler, SaveConfigStoresTheRecordOrAnswersThePipelineText) {
    testing::SimApp sim;
    auto reply = call(sim, "save_config", R"({"config": {"text_size": 20, "extra": 1}})");
    ASSERT_TRUE(reply && reply->ok) << reply->value;
    EXPECT_TRUE(reply->value.is_null());
    Config expected = default_config();
    expected.text_size = 20;
    EXPECT_EQ(sim.settings_file_content(), config_file_text(expected).value());

    reply = call(sim, "save_config", R"({"config": {"text_size": 29}})");
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->value, "Text size must be between 8 and 28");
    // The refused 29 must leave the earlier 20 in the file.
    EXPECT_EQ(load_config(sim.app.files()), expected);
}

TEST(CommandHandler, SetShortcutRecordingSwapsTheFlag) {
    testing::SimApp sim;
    auto reply = call(sim, "set_shortcut_recording", "{}");
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->value, "invalid args `recording` for command `set_shortcut_recording`: "
                            "command set_shortcut_recording missing required key recording");

    reply = call(sim, "set_shortcut_recording", R"({"recording": true})");
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_TRUE(reply->value.is_null());
    EXPECT_TRUE(sim.app.state().shortcut_recording.load());

    // The flag is true from the call before, so this shows a real change back; the extra member is
    // ignored.
    reply = call(sim, "set_shortcut_recording", R"({"recording": false, "other": 1})");
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_FALSE(sim.app.state().shortcut_recording.load());
}

} // namespace
} // namespace zentrivo
