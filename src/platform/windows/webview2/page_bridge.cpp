#include "platform/windows/webview2/page_bridge.h"

#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows::webview2 {
namespace {

// Messages keep their members in the order written, so that a reply or an event payload reaches
// the page exactly as the program produced it (the settings record in its field order).
std::string serialise(const nlohmann::ordered_json& message) {
    // Invalid UTF-8 in a value must not throw here; it reaches the page replaced.
    return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

bool is_from_bundle(std::wstring_view uri) {
    return uri.size() > PAGE_ORIGIN.size() && uri.substr(0, PAGE_ORIGIN.size()) == PAGE_ORIGIN &&
           uri[PAGE_ORIGIN.size()] == L'/';
}

std::optional<std::string> bundle_path(std::wstring_view uri) {
    if (!is_from_bundle(uri)) {
        return std::nullopt;
    }
    std::wstring_view path = uri.substr(PAGE_ORIGIN.size());
    path = path.substr(0, path.find_first_of(L"?#"));
    return to_utf8(path);
}

std::optional<std::string> answer_page_message(std::wstring_view source_uri,
                                               std::string_view message_json,
                                               std::string_view window_label,
                                               const CommandHandler& handler) {
    // Only the bundle's own documents may call the host; anything else that ended up in the view
    // is ignored without an answer.
    if (!is_from_bundle(source_uri)) {
        return std::nullopt;
    }
    const nlohmann::json message = nlohmann::json::parse(message_json, nullptr, false);
    if (!message.is_object() || message.value("kind", "") != "invoke" || !message.contains("id") ||
        !message.contains("command") || !message["command"].is_string()) {
        return std::nullopt;
    }
    const std::string command = message["command"].get<std::string>();
    nlohmann::json args = message.value("args", nlohmann::json::object());
    std::optional<CommandReply> reply;
    if (handler) {
        reply = handler(command, args, window_label);
    }
    if (!reply) {
        reply = CommandReply::error("Command " + command + " not found");
    }
    nlohmann::ordered_json answer{{"kind", "reply"}, {"id", message["id"]}, {"ok", reply->ok}};
    answer[reply->ok ? "value" : "error"] = reply->value;
    return serialise(answer);
}

std::optional<std::string> event_message(std::string_view event, std::string_view payload_json) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) {
        return std::nullopt;
    }
    return serialise({{"kind", "event"}, {"event", event}, {"payload", std::move(payload)}});
}

} // namespace zentrivo::windows::webview2
