// The commands the pages call, with the name, order and kind of each argument the pages send.
// A command dropped from the table, renamed, or reading an argument under another name, of
// another kind or in another order fails here; so does a command that starts to require an
// argument the pages do not send.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands/command_handler.h"
#include "app/commands/command_table.h"
#include "config_test_support.h"

namespace zentrivo {
namespace {

using Json = nlohmann::json;

// Decides both the sample that valid_value() sends and the wording that expected_text() looks for.
enum class Kind { int32, character, text, boolean, config };

// The name is the JSON key under which the value is sent.
struct Argument {
    const char* name;
    Kind kind;
};

struct Signature {
    const char* command;
    std::vector<Argument> arguments;
};

// In the order of the command table.
const std::vector<Signature>& signatures() {
    // Built on the first call and kept until the program ends, so the references that the tests
    // take into it stay valid.
    static const std::vector<Signature> all = {
        {"get_config", {}},
        {"save_config", {{"config", Kind::config}}},
        {"set_shortcut_recording", {{"recording", Kind::boolean}}},
        {"show_overlay", {}},
        {"hide_overlay", {}},
        {"cancel_overlay", {}},
        {"enter_free_cursor", {}},
        {"switch_overlay_monitor", {{"direction", Kind::int32}}},
        {"preview_grid_selection",
         {{"first", Kind::character}, {"second", Kind::character}, {"third", Kind::character}}},
        {"perform_mouse_action", {{"action", Kind::text}}},
        {"perform_free_mouse_action", {{"action", Kind::text}}},
        {"move_pointer_relative", {{"dx", Kind::int32}, {"dy", Kind::int32}}},
        {"scroll_mouse", {{"vertical", Kind::int32}, {"horizontal", Kind::int32}}},
        {"scroll_free", {{"vertical", Kind::int32}, {"horizontal", Kind::int32}}},
    };
    return all;
}

// A value of the kind that the command accepts.
Json valid_value(Kind kind) {
    // Valid means no more than passing argument reading; the command itself may still fail with
    // such a value.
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
        // An empty object is enough for a record, because absent members take their defaults.
        return Json::object();
    }
    return nullptr;
}

// What the refusal of a null names as expected, by kind.
std::string expected_text(Kind kind) {
    // These words must match the reader's own text, since the tests compare whole refusals and not
    // fragments.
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

// Builds a complete set of arguments, so that a test can spoil one of them and know that the
// others are not the cause of a refusal.
Json valid_arguments(const Signature& signature) {
    Json args = Json::object();
    for (const Argument& argument : signature.arguments) {
        args[argument.name] = valid_value(argument.kind);
    }
    return args;
}

// Puts together the full refusal text. For `vertical` of scroll_mouse it begins "invalid args
// `vertical` for command `scroll_mouse`: " and ends with the reason.
std::string refusal(const Signature& signature, const Argument& argument,
                    const std::string& reason) {
    return "invalid args `" + std::string(argument.name) + "` for command `" + signature.command +
           "`: " + reason;
}

// The reply of one call on a fresh application, from the overlay window.
CommandReply call(const Signature& signature, const Json& args) {
    // Each call gets its own application, so one command cannot change the outcome of the next.
    testing::SimApp sim;
    const std::optional<CommandReply> reply =
        handle_command(sim.app, signature.command, args, "overlay");
    EXPECT_TRUE(reply.has_value()) << signature.command << " is not handled";
    // EXPECT above records a failure but does not return, so an unhandled command needs a
    // substitute reply here in place of an empty optional.
    return reply.value_or(CommandReply::error("not handled"));
}

// Tells refused arguments from an error of the command's own. The string check has to come before
// get, which throws for a value of another type.
bool is_refusal(const CommandReply& reply) {
    return !reply.ok && reply.value.is_string() &&
           reply.value.get<std::string>().starts_with("invalid args ");
}

// Comparing the two whole lists catches a missing, an added and a moved command alike.
TEST(CommandTable, HoldsExactlyTheListedCommandsInOrder) {
    std::vector<std::string> listed;
    for (const Signature& signature : signatures()) {
        listed.emplace_back(signature.command);
    }
    std::vector<std::string> table;
    for (const CommandEntry& entry : command_table()) {
        table.emplace_back(entry.name);
    }
    EXPECT_EQ(table, listed);
}

// Each argument is spoiled twice while its neighbours stay valid: first its key is absent, then
// the key is present with null. The two cases have different reasons, which shows that null does
// not count as missing.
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

            // The key was erased above, so this assignment puts it back.
            args[argument.name] = nullptr;
            EXPECT_EQ(call(signature, args).value,
                      refusal(signature, argument,
                              "invalid type: null, expected " + expected_text(argument.kind)));
        }
    }
}

// With null in all the arguments, each of them would be refused. Since the first refusal is kept,
// the text names the argument that the command reads first: for move_pointer_relative that must be
// dx.
TEST(CommandTable, ArgumentsAreReadInTheListedOrder) {
    for (const Signature& signature : signatures()) {
        // front() below requires at least one argument.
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

// A command may fail here for reasons of its own, such as the state of the fresh application. Only
// an "invalid args" reply counts against it, because that would mean it wants something the list
// does not hold.
TEST(CommandTable, TheListedArgumentsAreAllACommandNeeds) {
    for (const Signature& signature : signatures()) {
        SCOPED_TRACE(signature.command);
        const CommandReply reply = call(signature, valid_arguments(signature));
        EXPECT_FALSE(is_refusal(reply)) << reply.value;
    }
}

} // namespace
} // namespace zentrivo
