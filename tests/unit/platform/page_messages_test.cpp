/*
 * Sends JSON message texts through answer_page_message and compares the serialised replies as
 * exact text. RecordingHandler stands in for the real commands and logs what reaches it, so a test
 * can tell a refused command from a message that was never delivered. The helper answered joins
 * the two halves, text in and text out. The later tests cover the other direction, events built by
 * event_message, and the names both sides must share.
 */
#include "platform/common/page_messages.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zentrivo {
namespace {

using nlohmann::json;

// A handler that knows two commands and records every call it takes.
struct RecordingHandler {
    std::vector<std::string> calls;
    // The returned handler holds a pointer to this object, so the recorder must stay in place for
    // as long as the handler is used.
    PageCommandHandler handler() {
        return [this](std::string_view command, const json& args,
                      std::string_view window) -> std::optional<CommandReply> {
            // Recorded before the command is looked at, so commands the handler does not know are
            // logged as well.
            calls.push_back(std::string(window) + " " + std::string(command) + " " + args.dump());
            if (command == "get_config") {
                // An ordered_json keeps insertion order; a plain json would sort the members and
                // put activation_shortcut before enabled.
                return CommandReply::success(
                    nlohmann::ordered_json{{"enabled", true}, {"activation_shortcut", "K"}});
            }
            if (command == "perform_mouse_action") {
                return CommandReply::error("unknown mouse action");
            }
            // An empty result means the command is unknown here, and answer_page_message turns it
            // into the error reply. A known command that fails returns CommandReply::error
            // instead.
            return std::nullopt;
        };
    }
};

// The text "(no answer)" is not JSON, so it cannot be mistaken for a reply.
std::string answered(std::string_view message, const PageCommandHandler& handler) {
    const std::optional<nlohmann::ordered_json> reply =
        answer_page_message(message, "overlay", handler);
    return reply ? serialise_page_message(*reply) : "(no answer)";
}

TEST(PageMessages, CallsAreAnsweredWithTheirIdInTheOrderTheCommandWrote) {
    struct Case {
        const char* name;
        const char* message;
        const char* reply;
    };
    // The id comes back with the type it had: 7 stays a number and "a" stays a string.
    const Case cases[] = {
        {"a result keeps its member order", R"({"kind":"invoke","id":7,"command":"get_config"})",
         R"({"kind":"reply","id":7,"ok":true,"value":{"enabled":true,"activation_shortcut":"K"}})"},
        {"a refusal carries the body's text",
         R"({"kind":"invoke","id":"a","command":"perform_mouse_action","args":{"action":"x"}})",
         R"({"kind":"reply","id":"a","ok":false,"error":"unknown mouse action"})"},
        {"an unknown command is refused with the one text of every platform",
         R"({"kind":"invoke","id":9,"command":"hide_window","args":{}})",
         R"({"kind":"reply","id":9,"ok":false,)"
         R"("error":"Unknown command `hide_window`: Zentrivo has no such command"})"},
    };
    for (const Case& c : cases) {
        RecordingHandler recording;
        EXPECT_EQ(answered(c.message, recording.handler()), c.reply) << c.name;
        // Holds for the unknown command too, because only the handler can say that it does not
        // know it.
        EXPECT_EQ(recording.calls.size(), 1u) << c.name;
    }
}

TEST(PageMessages, TheHandlerGetsTheCallingWindowAndAnObjectForMissingArguments) {
    RecordingHandler recording;
    (void)answered(R"({"kind":"invoke","id":1,"command":"get_config"})", recording.handler());
    (void)answered(R"({"kind":"invoke","id":2,"command":"x","args":{"dx":1}})",
                   recording.handler());
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"overlay get_config {}", R"(overlay x {"dx":1})"}));
}

TEST(PageMessages, WhatIsNotACommandCallIsNotAnsweredAndRunsNothing) {
    RecordingHandler recording;
    // In turn: no JSON, an array, empty text, a wrong kind, no id, a command that is a number,
    // args that are an array, and no kind.
    for (const char* malformed :
         {"not json", "[1,2]", "", R"({"kind":"event","id":1,"command":"x"})",
          R"({"kind":"invoke","command":"x"})", R"({"kind":"invoke","id":1,"command":5})",
          R"({"kind":"invoke","id":1,"command":"x","args":[1]})", R"({"id":1,"command":"x"})"}) {
        EXPECT_EQ(answered(malformed, recording.handler()), "(no answer)") << malformed;
    }
    // One recorder serves every text above, so a single stray call fails here.
    EXPECT_TRUE(recording.calls.empty());
}

TEST(PageMessages, WithoutAHandlerEveryCommandIsUnknown) {
    EXPECT_EQ(
        json::parse(answered(R"({"kind":"invoke","id":1,"command":"get_config"})", {}))["error"],
        unknown_command_text("get_config"));
}

TEST(PageMessages, EventsCarryTheNameAndThePayloadAsData) {
    const std::optional<nlohmann::ordered_json> key =
        event_message("overlay-key", R"({"key":"Q","down":true,"ctrl":false})");
    ASSERT_TRUE(key);
    // The payload is embedded as a JSON object, not as a quoted string, and keeps the order key,
    // down, ctrl.
    EXPECT_EQ(
        serialise_page_message(*key),
        R"({"kind":"event","event":"overlay-key","payload":{"key":"Q","down":true,"ctrl":false}})");
    EXPECT_EQ(serialise_page_message(*event_message("overlay-reset", "null")),
              R"({"kind":"event","event":"overlay-reset","payload":null})");
    // A payload that does not parse as JSON gives no event at all, so script text such as alert(1)
    // is never passed on.
    EXPECT_FALSE(event_message("overlay-reset", "{broken"));
    EXPECT_FALSE(event_message("overlay-reset", "alert(1)"));
}

TEST(PageMessages, InvalidUtf8ReachesThePageReplacedRatherThanThrowing) {
    const PageCommandHandler handler = [](std::string_view, const json&, std::string_view) {
        // The byte 0xFF cannot occur in UTF-8, and nlohmann's dump throws on it by default. The
        // expected reply holds U+FFFD in its place, which is EF BF BD.
        return std::optional<CommandReply>(CommandReply::error("bad \xff byte"));
    };
    const std::string reply = answered(R"({"kind":"invoke","id":1,"command":"x"})", handler);
    EXPECT_EQ(json::parse(reply)["error"], "bad \xEF\xBF\xBD byte");
}

// The transports' names are spelled once, in bridge_script.js; the host's copy that the build
// writes from there reads the same as what the pages' generator reads.
TEST(PageMessages, TheHostsTransportNamesAreThePageSidesOwn) {
    std::ifstream file(ZENTRIVO_PAGE_DECLARATIONS_JSON);
    ASSERT_TRUE(file) << "missing " << ZENTRIVO_PAGE_DECLARATIONS_JSON;
    const json names = json::parse(file).at("transport_names");
    // Comparing whole objects also catches a name that exists only in the file.
    EXPECT_EQ(names, (json{{"commandChannel", BridgeTransportNames::COMMAND_CHANNEL},
                           {"pictureChannel", BridgeTransportNames::PICTURE_CHANNEL},
                           {"dispatchGlobal", BridgeTransportNames::DISPATCH_GLOBAL},
                           {"invokeKind", BridgeTransportNames::INVOKE_KIND},
                           {"replyKind", BridgeTransportNames::REPLY_KIND},
                           {"eventKind", BridgeTransportNames::EVENT_KIND}}));
}

} // namespace
} // namespace zentrivo
