#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/common/page_messages.h"

namespace zentrivo::windows::webview2 {

// The origin the page bundle is served from. It is a name no network can answer (".localhost"),
// and every request to it is answered by the host from the embedded bundle.
inline constexpr std::wstring_view PAGE_ORIGIN = L"https://zentrivo.localhost";

using CommandHandler = PageCommandHandler;

// Whether a document or request address belongs to the bundle's origin.
bool is_from_bundle(std::wstring_view uri);

// The path of the bundle that an address asks for ("/index.html"); nullopt for any address
// outside the bundle's origin. Query and fragment are dropped.
std::optional<std::string> bundle_path(std::wstring_view uri);

// Answers one web message of a page (platform/common/page_messages.h): the reply message to post
// back, or nullopt when the message is not a command call of the bundle's own document (then
// nothing is answered).
std::optional<std::string> answer_page_message(std::wstring_view source_uri,
                                               std::string_view message_json,
                                               std::string_view window_label,
                                               const PageCommandHandler& handler);

// The web message that carries an event to a page; nullopt when the payload is not JSON.
std::optional<std::string> event_message(std::string_view event, std::string_view payload_json);

} // namespace zentrivo::windows::webview2
