// Command dispatch in one place. The first group holds the table against the contract the pages
// are written against (each command's name, callers and arguments, written out here on purpose):
// a command dropped from the declaration, renamed, given to other pages, or reading an argument
// under another name, of another kind or in another order fails there. The later groups check
// the handler's answers and that each command reaches its body.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands/command_handler.h"
#include "app/commands/command_table.h"
#include "config/config_writer.h"
#include "unit/support/config_test_support.h"
#include "unit/support/pointer_overlay_fixture.h"

namespace zentrivo {
namespace {

// ---- The table is the declaration ----

using Json = nlohmann::json;

// Each kind needs a sample in valid_value and a phrase in expected_text. An enumerator added here
// without a case in both would fall through to their null and empty-string returns.
enum class Kind { int32, character, text, boolean, config };

struct Argument {
    const char* name;
    Kind kind;
};

struct Signature {
    const char* command;
    // The labels of the windows whose pages call it, as the pages' types allow it.
    const char* callers;
    // The order is part of the contract. When several arguments are unreadable, the refusal is
    // expected to name the front one.
    std::vector<Argument> arguments;
};

// In the order of the command table.
const std::vector<Signature>& signatures() {
    // Built on the first call and kept for the whole run, so the references the tests take into it
    // stay valid. The callers text is compared as a whole string: two labels are separated by one
    // space, and an empty string means that no window is listed.
    static const std::vector<Signature> all = {
        {"get_config", "settings overlay", {}},
        {"save_config", "settings", {{"config", Kind::config}}},
        {"set_shortcut_recording", "settings", {{"recording", Kind::boolean}}},
        {"show_overlay", "settings", {}},
        {"hide_overlay", "", {}},
        {"cancel_overlay", "", {}},
        {"enter_free_cursor", "", {}},
        {"switch_overlay_monitor", "overlay", {{"direction", Kind::int32}}},
        {"preview_grid_selection",
         "overlay",
         {{"first", Kind::character}, {"second", Kind::character}, {"third", Kind::character}}},
        {"perform_mouse_action", "overlay", {{"action", Kind::text}}},
        {"perform_free_mouse_action", "overlay", {{"action", Kind::text}}},
        {"move_pointer_relative", "overlay", {{"dx", Kind::int32}, {"dy", Kind::int32}}},
        {"scroll_mouse", "", {{"vertical", Kind::int32}, {"horizontal", Kind::int32}}},
        {"scroll_free", "overlay", {{"vertical", Kind::int32}, {"horizontal", Kind::int32}}},
        {"get_key_labels", "settings", {}},
    };
    return all;
}

// A value of the kind that the command accepts.
Json valid_value(Kind kind) {
    // The switch has a case for every enumerator, so the return after it is reached only by a
    // value outside the enum.
    switch (kind) {
    case Kind::int32:
        return 0;
    case Kind::character:
        return "A";
    case Kind::text:
        return "move";
    case Kind::boolean:
        return false;
    case Kind::config:
        // An empty object is enough for a config, because members left out take their defaults.
        // The save_config test below relies on the same rule when it sends text_size alone.
        return Json::object();
    }
    return nullptr;
}

// What the refusal of a null names as expected, by kind.
std::string expected_text(Kind kind) {
    // These phrases complete "invalid type: null, expected ...". They must match the handler's
    // wording to the letter, so an integer is "i32" and a config is "struct Config".
    switch (kind) {
    case Kind::int32:
        return "i32";
    case Kind::character:
        return "a character";
    case Kind::text:
        return "a string";
    case Kind::boolean:
        return "a boolean";
    case Kind::config:
        return "struct Config";
    }
    return "";
}

// Starts from arguments that can all be read. A test can then spoil one of them and know that a
// refusal has to be about that one.
Json valid_arguments(const Signature& signature) {
    Json args = Json::object();
    for (const Argument& argument : signature.arguments) {
        args[argument.name] = valid_value(argument.kind);
    }
    return args;
}

// For the argument config of save_config and the reason "x" this gives "invalid args `config` for
// command `save_config`: x".
std::string refusal(const Signature& signature, const Argument& argument,
                    const std::string& reason) {
    return "invalid args `" + std::string(argument.name) + "` for command `" + signature.command +
           "`: " + reason;
}

// The reply of one call on a fresh application, from the overlay window.
CommandReply call(const Signature& signature, const Json& args) {
    // A new application for each call keeps one command's effects, such as a shown overlay or a
    // saved file, from reaching the next signature in a loop.
    testing::SimApp sim;
    // The window label is "overlay" even for commands listed for settings, and a reply is still
    // expected. The callers column is checked only against the table, not through these calls.
    const std::optional<CommandReply> reply =
        handle_command(sim.app, signature.command, args, "overlay");
    EXPECT_TRUE(reply.has_value()) << signature.command << " is not handled";
    // A gtest ASSERT cannot be used in a function that returns a value, so an absent reply is
    // recorded above and replaced by an error. The caller's comparison then fails without reading
    // an empty optional.
    return reply.value_or(CommandReply::error("not handled"));
}

// Tells a refused argument from an error raised by the command's own body, which lacks this
// prefix. The is_string test has to come before get, which throws for a value that is not a
// string.
bool is_refusal(const CommandReply& reply) {
    return !reply.ok && reply.value.is_string() &&
           reply.value.get<std::string>().starts_with("invalid args ");
}

TEST(CommandTable, HoldsExactlyTheListedCommandsInOrderWithTheirCallers) {
    std::vector<std::string> listed;
    for (const Signature& signature : signatures()) {
        // Name and callers are joined into one line, such as "save_config <- settings". A single
        // vector comparison then covers count, order, names and callers, and a failure prints both
        // lists.
        listed.push_back(std::string(signature.command) + " <- " + signature.callers);
    }
    std::vector<std::string> table;
    for (const CommandEntry& entry : command_table()) {
        table.push_back(std::string(entry.name) + " <- " + std::string(entry.callers));
    }
    EXPECT_EQ(table, listed);
}

// Every argument is tried twice while its neighbours stay valid: once absent, once present as
// null. For preview_grid_selection, with three arguments, that makes six calls.
TEST(CommandTable, EachArgumentIsRequiredUnderItsNameAndKind) {
    for (const Signature& signature : signatures()) {
        for (const Argument& argument : signature.arguments) {
            SCOPED_TRACE(std::string(signature.command) + " " + argument.name);
            Json args = valid_arguments(signature);
            args.erase(argument.name);
            EXPECT_EQ(call(signature, args).value,
                      refusal(signature, argument,
                              "command " + std::string(signature.command) +
                                  " missing required key " + argument.name));

            // Puts back the key that was erased above, now with a value that no kind accepts. The
            // reason changes from a missing key to a wrong type.
            args[argument.name] = nullptr;
            EXPECT_EQ(call(signature, args).value,
                      refusal(signature, argument,
                              "invalid type: null, expected " + expected_text(argument.kind)));
        }
    }
}

// With every argument null, each of them would be refused, so the one that is named shows which is
// read first. For move_pointer_relative that has to be dx.
TEST(CommandTable, ArgumentsAreReadInTheListedOrder) {
    for (const Signature& signature : signatures()) {
        // Calling front on an empty vector is undefined, and a command without arguments has no
        // order to check.
        if (signature.arguments.empty()) {
            continue;
        }
        SCOPED_TRACE(signature.command);
        Json args = Json::object();
        for (const Argument& argument : signature.arguments) {
            args[argument.name] = nullptr;
        }
        const Argument& first = signature.arguments.front();
        EXPECT_EQ(
            call(signature, args).value,
            refusal(signature, first, "invalid type: null, expected " + expected_text(first.kind)));
    }
}

// Catches a command that demands an argument not listed above, since that would answer with a
// missing key. Other errors are allowed: the samples only have to be readable, and a body may
// still turn them down.
TEST(CommandTable, TheListedArgumentsAreAllACommandNeeds) {
    for (const Signature& signature : signatures()) {
        SCOPED_TRACE(signature.command);
        const CommandReply reply = call(signature, valid_arguments(signature));
        EXPECT_FALSE(is_refusal(reply)) << reply.value;
    }
}

// ---- The handler's answers ----

std::optional<CommandReply> call_from_settings(testing::SimApp& sim, std::string_view command,
                                               const char* args) {
    // Arguments are given as JSON text, so a test can pass null as easily as an object. The
    // application belongs to the caller, which lets several calls in one test see each other's
    // results.
    return handle_command(sim.app, command, Json::parse(args), "settings");
}

// An unknown name gives no reply at all, which differs from a reply holding an error. The names
// vary in case, trailing space and separator to show that nothing is normalised before the lookup.
TEST(CommandHandler, OnlyExactNamesAreHandled) {
    testing::SimApp sim;
    for (const char* name : {"Get_config", "get_config ", "", "get-config", "unknown"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(call_from_settings(sim, name, "{}").has_value());
    }
}

TEST(CommandHandler, GetConfigAnswersTheFileOrTheDefaults) {
    testing::SimApp sim;
    auto reply = call_from_settings(sim, "get_config", "{}");
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(reply->value, config_to_json(default_config()));
    // Pins the default at 0, so that the 90 read further down can only have come from the file.
    EXPECT_EQ(reply->value["target_preview_ms"], 0);

    // The file is written after the first call on the same application, so the second answer shows
    // that the configuration is read again for each request.
    sim.put_settings_file(R"({"target_preview_ms": 90, "base_speed": 7})");
    // A command without arguments also accepts null in place of an empty object.
    reply = call_from_settings(sim, "get_config", "null");
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(reply->value["target_preview_ms"], 90);
    // The file holds the integer 7 but the answer holds a floating-point number, so the reply is
    // built from the parsed record and does not echo the file.
    EXPECT_TRUE(reply->value["base_speed"].is_number_float());
}

TEST(CommandHandler, SaveConfigRefusesBadArgumentsBeforeDoingAnything) {
    struct Case {
        const char* args;
        const char* refusal;
    };
    // The cases go from the outside in: no config key, a config that is an object with one wrong
    // member, and a config that is not an object. The member case names both the member and its
    // struct.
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
        testing::SimApp sim;
        const auto reply = call_from_settings(sim, "save_config", c.args);
        ASSERT_TRUE(reply.has_value());
        EXPECT_FALSE(reply->ok);
        EXPECT_EQ(reply->value, c.refusal);
        // No recorded effect and no settings file together show that the refusal came before any
        // part of saving had begun.
        EXPECT_TRUE(sim.sim.world.take_effects().empty());
        EXPECT_EQ(sim.settings_file_content(), "<missing>");
    }
}

TEST(CommandHandler, SaveConfigStoresTheRecordOrAnswersThePipelineText) {
    testing::SimApp sim;
    auto reply =
        call_from_settings(sim, "save_config", R"({"config": {"text_size": 20, "extra": 1}})");
    ASSERT_TRUE(reply && reply->ok) << reply->value;
    EXPECT_TRUE(reply->value.is_null());
    // Members that were not sent take their defaults and the unknown member "extra" is dropped, so
    // the stored text equals the defaults with only text_size changed.
    Config expected = default_config();
    expected.text_size = 20;
    EXPECT_EQ(sim.settings_file_content(), config_file_text(expected).value());

    // 29 is one above the upper limit of 28. It can be read as a number, so the error comes from
    // the body and carries no "invalid args" prefix.
    reply = call_from_settings(sim, "save_config", R"({"config": {"text_size": 29}})");
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->value, "Text size must be between 8 and 28");
    // The rejected save must leave the earlier one in place, so text_size is still 20 here.
    EXPECT_EQ(load_config(sim.app.files()), expected);
}

TEST(CommandHandler, SetShortcutRecordingSwapsTheFlag) {
    testing::SimApp sim;
    auto reply = call_from_settings(sim, "set_shortcut_recording", "{}");
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->value, "invalid args `recording` for command `set_shortcut_recording`: "
                            "command set_shortcut_recording missing required key recording");

    reply = call_from_settings(sim, "set_shortcut_recording", R"({"recording": true})");
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_TRUE(reply->value.is_null());
    EXPECT_TRUE(sim.app.state().shortcut_recording.load());

    // The extra key "other" is ignored; only keys the command declares are read.
    reply =
        call_from_settings(sim, "set_shortcut_recording", R"({"recording": false, "other": 1})");
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_FALSE(sim.app.state().shortcut_recording.load());
}

// ---- Each command reaches its body ----

using testing::monitor_at;
using testing::PointerOverlayTest;

// Its call runs on the fixture's single application, so calls build on each other. Inside these
// tests it hides the free function of the same name, which starts a new application every time.
class PointerOverlayDispatch : public PointerOverlayTest {
protected:
    CommandReply call(std::string_view command, const Json& args) {
        const auto reply = handle_command(app, command, args, "overlay");
        EXPECT_TRUE(reply.has_value()) << command;
        return reply.value_or(CommandReply::error("not handled"));
    }
};

TEST_F(PointerOverlayDispatch, EveryCommandIsInTheTableAndAnswersNull) {
    world().virtual_desktop_override = VirtualDesktop{0, 0, 1920, 1080};
    // The order is a working session: the overlay is shown before it is used, and the selection
    // places the pointer before the relative move. The JSON library turns a braced list of name
    // and value pairs into an object, but empty braces would give null, hence Json::object().
    const std::pair<const char*, Json> calls[] = {
        {"show_overlay", Json::object()},
        {"switch_overlay_monitor", {{"direction", 1}}},
        {"preview_grid_selection", {{"first", "A"}, {"second", "Q"}, {"third", "Q"}}},
        {"perform_mouse_action", {{"action", "move"}}},
        {"enter_free_cursor", Json::object()},
        {"move_pointer_relative", {{"dx", 5}, {"dy", -5}}},
        {"perform_free_mouse_action", {{"action", "left"}}},
        {"scroll_free", {{"vertical", 120}, {"horizontal", 0}}},
        {"scroll_mouse", {{"vertical", -240}, {"horizontal", 0}}},
        {"hide_overlay", Json::object()},
        {"cancel_overlay", Json::object()},
    };
    for (const auto& [command, args] : calls) {
        const CommandReply reply = call(command, args);
        EXPECT_TRUE(reply.ok) << command << ": " << reply.value;
        EXPECT_EQ(reply.value, nullptr) << command;
    }
    // The relative move of 5, -5 ends at 15, 1, so the selection A, Q, Q had placed the pointer at
    // 10, 6. The later clicks and scrolls do not move it.
    EXPECT_EQ(world().pointer.x, 15);
    EXPECT_EQ(world().pointer.y, 1);
    EXPECT_FALSE(handle_command(app, "Show_overlay", Json::object(), "overlay").has_value());
}

TEST_F(PointerOverlayDispatch, UnreadableArgumentsStopTheCallBeforeItsBody) {
    struct Case {
        const char* command;
        Json args;
        const char* refusal_start;
    };
    // Each case is unreadable in its own way: a fraction, a missing second key, two characters
    // instead of one, a number one above the int32 maximum of 2147483647, a number for a text, and
    // a missing last key.
    const Case cases[] = {
        {"move_pointer_relative",
         {{"dx", 1.5}, {"dy", 0}},
         "invalid args `dx` for command `move_pointer_relative`: "},
        {"move_pointer_relative",
         {{"dx", 1}},
         "invalid args `dy` for command `move_pointer_relative`: command move_pointer_relative "
         "missing required key dy"},
        {"preview_grid_selection",
         {{"first", "AS"}, {"second", "Q"}, {"third", "Q"}},
         "invalid args `first` for command `preview_grid_selection`: "},
        {"switch_overlay_monitor",
         {{"direction", 2147483648LL}},
         "invalid args `direction` for command `switch_overlay_monitor`: "},
        {"perform_mouse_action",
         {{"action", 1}},
         "invalid args `action` for command `perform_mouse_action`: "},
        {"scroll_free", {{"vertical", 0}}, "invalid args `horizontal` for command `scroll_free`: "},
    };
    // The overlay is shown and its effects are discarded first, so the empty list expected at the
    // end speaks only for the refused calls.
    ASSERT_TRUE(call("show_overlay", Json::object()).ok);
    (void)effects();
    for (const Case& c : cases) {
        const CommandReply reply = call(c.command, c.args);
        ASSERT_FALSE(reply.ok) << c.command;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins with refusal_start.
        EXPECT_EQ(reply.value.get<std::string>().rfind(c.refusal_start, 0), 0u) << reply.value;
    }
    EXPECT_TRUE(effects().empty());
    // perform_mouse_action would have hidden the overlay, so the flag still being set shows that
    // its body never ran.
    EXPECT_TRUE(flags().overlay_active);
}

// A lower-case "a" is a readable character and "Left" a readable text, so both pass the argument
// check and are turned down by the body. Their messages arrive without the "invalid args" prefix.
TEST_F(PointerOverlayDispatch, BodyErrorsReachThePageUnchanged) {
    EXPECT_EQ(
        call("preview_grid_selection", {{"first", "a"}, {"second", "Q"}, {"third", "Q"}}).value,
        "invalid region key");
    EXPECT_EQ(call("perform_mouse_action", {{"action", "Left"}}).value, "unknown mouse action");
    world().failures["send_input"] = 5;
    EXPECT_EQ(call("scroll_mouse", {{"vertical", 1}, {"horizontal", 0}}).value,
              "SendInput failed: Access is denied. (os error 5)");
}

TEST_F(PointerOverlayDispatch, TheSmallestDirectionStepsLeft) {
    // The second monitor lies directly left of the first, so a step left has exactly one place to
    // go, with its origin at x = -1920.
    set_monitors({monitor_at(0, 0, 1920, 1080), monitor_at(-1920, 0, 1920, 1080)});
    ASSERT_TRUE(call("show_overlay", Json::object()).ok);
    // This is the lowest int32 value, one step inside the range that the case 2147483648 above
    // leaves. It has no positive int32 counterpart, so code that negated it would overflow.
    ASSERT_TRUE(call("switch_overlay_monitor", {{"direction", -2147483648LL}}).ok);
    EXPECT_EQ(overlay().position, (Point{-1920, 0}));
}

} // namespace
} // namespace zentrivo
