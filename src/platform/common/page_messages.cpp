/*
 * Parses a page's JSON text into a command call, runs the handler and builds the reply, and wraps
 * events for the way down. Text that does not parse becomes a discarded value instead of an
 * exception, and both paths turn that into nullopt.
 */
#include "platform/common/page_messages.h"

#include <utility>

namespace zentrivo {

std::string unknown_command_text(std::string_view command) {
    return "Unknown command `" + std::string(command) + "`: Zentrivo has no such command";
}

std::optional<nlohmann::ordered_json> answer_page_message(std::string_view message_json,
                                                          std::string_view window,
                                                          const PageCommandHandler& handler) {
    const nlohmann::json message = nlohmann::json::parse(message_json, nullptr, false);
    // The object test comes first because value() throws on anything else; it also catches a
    // discarded parse result.
    if (!message.is_object() || message.value("kind", "") != BridgeTransportNames::INVOKE_KIND ||
        !message.contains("id") || !message.contains("command") ||
        !message["command"].is_string()) {
        return std::nullopt;
    }
    // The default applies only when the member is absent; an explicit null is not an object and
    // goes unanswered.
    const nlohmann::json args = message.value("args", nlohmann::json::object());
    if (!args.is_object()) {
        return std::nullopt;
    }
    const std::string command = message["command"].get<std::string>();
    std::optional<CommandReply> reply;
    if (handler) {
        reply = handler(command, args, window);
    }
    // An empty handler and a handler that returned nullopt both end in this refusal.
    if (!reply) {
        reply = CommandReply::error(unknown_command_text(command));
    }
    // The id goes back as received, whatever its JSON type.
    nlohmann::ordered_json answer{
        {"kind", BridgeTransportNames::REPLY_KIND}, {"id", message["id"]}, {"ok", reply->ok}};
    answer[reply->ok ? "value" : "error"] = std::move(reply->value);
    return answer;
}

std::optional<nlohmann::ordered_json> event_message(std::string_view event,
                                                    std::string_view payload_json) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::parse(payload_json, nullptr, false);
    // Only a parse failure is refused; a bare 5 or null is a valid payload.
    if (payload.is_discarded()) {
        return std::nullopt;
    }
    return nlohmann::ordered_json{{"kind", BridgeTransportNames::EVENT_KIND},
                                  {"event", event},
                                  {"payload", std::move(payload)}};
}

std::string serialise_page_message(const nlohmann::ordered_json& message) {
    return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace zentrivo
