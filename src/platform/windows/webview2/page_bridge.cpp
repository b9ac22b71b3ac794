/*
 * These functions stand between WebView2's wide strings and the shared page message code.
 * Addresses are checked against the bundle's origin, and JSON replies and events are turned into
 * text to post.
 */
#include "platform/windows/webview2/page_bridge.h"

#include "platform/common/page_messages.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows::webview2 {

bool is_from_bundle(std::wstring_view uri) {
    // The slash must follow the origin directly, so a longer host name that merely starts with the
    // same text does not match, nor does the bare origin.
    return uri.size() > PAGE_ORIGIN.size() && uri.substr(0, PAGE_ORIGIN.size()) == PAGE_ORIGIN &&
           uri[PAGE_ORIGIN.size()] == L'/';
}

std::optional<std::string> bundle_path(std::wstring_view uri) {
    if (!is_from_bundle(uri)) {
        return std::nullopt;
    }
    std::wstring_view path = uri.substr(PAGE_ORIGIN.size());
    // "/index.html?x=1#top" becomes "/index.html"; with neither mark present, the whole path
    // stays.
    path = path.substr(0, path.find_first_of(L"?#"));
    return to_utf8(path);
}

std::optional<std::string> answer_page_message(std::wstring_view source_uri,
                                               std::string_view message_json,
                                               std::string_view window_label,
                                               const PageCommandHandler& handler) {
    // Only the bundle's own documents may call the host; anything else that ended up in the view
    // is ignored without an answer.
    if (!is_from_bundle(source_uri)) {
        return std::nullopt;
    }
    // Runs after the origin check, so the handler never sees a message from another document.
    const std::optional<nlohmann::ordered_json> reply =
        zentrivo::answer_page_message(message_json, window_label, handler);
    if (!reply) {
        return std::nullopt;
    }
    return serialise_page_message(*reply);
}

std::optional<std::string> event_message(std::string_view event, std::string_view payload_json) {
    // The zentrivo:: prefix is needed: without it the name would mean this function itself.
    const std::optional<nlohmann::ordered_json> message =
        zentrivo::event_message(event, payload_json);
    if (!message) {
        return std::nullopt;
    }
    return serialise_page_message(*message);
}

} // namespace zentrivo::windows::webview2
