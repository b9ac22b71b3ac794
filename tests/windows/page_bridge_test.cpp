/*
 * Checks the text protocol between the bundled web page and the program without opening a web
 * view. A message passes two gates, the sender's address and its JSON form, before a command
 * handler sees it; the handler's result then becomes a reply carrying the same id. Events go the
 * other way, as a name with a JSON payload, and the last test looks at the script text that is
 * built for a given window label.
 */
#include "platform/windows/webview2/page_bridge.h"

#include <gtest/gtest.h>

#include "platform/windows/webview2/bridge_script.h"

namespace zentrivo::windows::webview2 {
namespace {

using nlohmann::json;

constexpr std::wstring_view page = L"https://zentrivo.localhost/index.html";

TEST(PageBridge, OnlyPathsOfTheBundleOriginAreServed) {
    EXPECT_EQ(bundle_path(L"https://zentrivo.localhost/index.html"), "/index.html");
    // The query and the fragment are cut off, leaving only the path to look up.
    EXPECT_EQ(bundle_path(L"https://zentrivo.localhost/assets/a.js?v=1#x"), "/assets/a.js");
    // Near misses: a longer host that begins with the right name, the origin without a path, http
    // in place of https, and the right name used as user information before another host.
    for (const wchar_t* foreign : {L"https://zentrivo.localhost.evil.example/index.html",
                                   L"https://zentrivo.localhost", L"http://zentrivo.localhost/a",
                                   L"https://zentrivo.localhost@evil.example/", L"about:blank"}) {
        EXPECT_EQ(bundle_path(foreign), std::nullopt);
        EXPECT_FALSE(is_from_bundle(foreign));
    }
}

TEST(PageBridge, CommandCallsGetRepliesWithTheirId) {
    std::vector<std::tuple<std::string, json, std::string>> calls;
    const CommandHandler handler = [&](std::string_view command, const json& args,
                                       std::string_view window) -> std::optional<CommandReply> {
        calls.emplace_back(command, args, window);
        if (command == "get_config") {
            return CommandReply::success(
                nlohmann::ordered_json{{"enabled", true}, {"activation_shortcut", "LeftShift"}});
        }
        if (command == "perform_mouse_action") {
            return CommandReply::error("unknown mouse action");
        }
        // No value means that the handler does not know the command; the bridge then writes the
        // error text itself.
        return std::nullopt;
    };

    // The reply is compared as text below, since parsing it into plain json would lose the member
    // order under test.
    const auto ok = answer_page_message(
        page, R"({"kind":"invoke","id":7,"command":"get_config","args":{}})", "overlay", handler);
    ASSERT_TRUE(ok);
    // The page gets the members in the order the command wrote them, not sorted by name.
    EXPECT_EQ(*ok, R"({"kind":"reply","id":7,"ok":true,"value":{"enabled":true,)"
                   R"("activation_shortcut":"LeftShift"}})");

    const auto refused = answer_page_message(
        page, R"({"kind":"invoke","id":8,"command":"perform_mouse_action","args":{"action":"x"}})",
        "overlay", handler);
    EXPECT_EQ(
        json::parse(*refused),
        (json{{"kind", "reply"}, {"id", 8}, {"ok", false}, {"error", "unknown mouse action"}}));

    const auto unknown = answer_page_message(
        page, R"({"kind":"invoke","id":9,"command":"hide_window"})", "settings", handler);
    // The same text as every other platform's (tests/linux/window_shell_test.cpp).
    EXPECT_EQ(json::parse(*unknown)["error"],
              "Unknown command `hide_window`: Zentrivo has no such command");

    // The unknown command is counted too: the handler is asked about it before the bridge answers
    // with an error.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(std::get<1>(calls[1]), (json{{"action", "x"}}));
    EXPECT_EQ(std::get<1>(calls[2]), json::object()) << "missing args become an empty object";
    EXPECT_EQ(std::get<2>(calls[2]), "settings");
}

TEST(PageBridge, MessagesFromElsewhereOrMalformedAreNotAnswered) {
    int calls = 0;
    // Would answer any command with success, so a missing reply can only come from the checks made
    // before the handler is called.
    const CommandHandler handler = [&](std::string_view, const json&, std::string_view) {
        ++calls;
        return std::optional<CommandReply>(CommandReply::success());
    };
    // Well formed, so the sender's address is the only reason for it to be turned away.
    const std::string good = R"({"kind":"invoke","id":1,"command":"show_overlay","args":{}})";
    EXPECT_FALSE(answer_page_message(L"https://evil.example/", good, "overlay", handler));
    EXPECT_FALSE(
        answer_page_message(L"https://zentrivo.localhost.evil.example/", good, "overlay", handler));
    // In order: no JSON at all, an array instead of an object, another kind, a missing id, and a
    // command that is not a string.
    for (const char* malformed :
         {"not json", "[1,2]", R"({"kind":"event","id":1,"command":"x"})",
          R"({"kind":"invoke","command":"x"})", R"({"kind":"invoke","id":1,"command":5})"}) {
        EXPECT_FALSE(answer_page_message(page, malformed, "overlay", handler)) << malformed;
    }
    EXPECT_EQ(calls, 0);
}

TEST(PageBridge, EventsCarryNameAndPayload) {
    // The payload is passed as JSON text and placed in the message as a value, not as a quoted
    // string. Text that does not parse gives no message.
    const auto message = event_message("overlay-key", R"({"key":"Q","down":true})");
    ASSERT_TRUE(message);
    EXPECT_EQ(*message,
              R"({"kind":"event","event":"overlay-key","payload":{"key":"Q","down":true}})");
    EXPECT_EQ(json::parse(*event_message("overlay-reset", "null"))["payload"], nullptr);
    EXPECT_FALSE(event_message("overlay-reset", "{broken"));
}

TEST(BridgeScript, CarriesTheLabelAsAStringLiteralAndWebView2sTransport) {
    const std::wstring script = bridge_script("overlay");
    EXPECT_NE(script.find(L"(\"overlay\", \"\","), std::wstring::npos);
    const std::wstring hostile = bridge_script("x\"; alert(1); \"");
    // Quotes inside the label must come out escaped, so the whole label stays one string literal
    // and none of it runs as script.
    EXPECT_NE(hostile.find(L"(\"x\\\"; alert(1); \\\"\", \"\","), std::wstring::npos);
    EXPECT_NE(script.find(L"__ZENTRIVO_HOST__"), std::wstring::npos);
    EXPECT_NE(script.find(L"chrome.webview"), std::wstring::npos);
}

} // namespace
} // namespace zentrivo::windows::webview2
