#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/application_host.h"
#include "platform/common/bridge_transport_names.h"

namespace zentrivo {

// The bridge's one wire format, the same on every platform; each platform's transport only
// carries these messages (bridge_transport.js beside each shell):
//   up    {kind: "invoke", id, command, args}   a page calls a command;
//   down  {kind: "reply", id, ok, value | error} the answer to the call with that id;
//   down  {kind: "event", event, payload}        an event for every listener of its name.
// Messages keep their members in the order written, so that a reply or an event payload reaches
// the page exactly as the program produced it (the settings record in its field order).

// Answers a command call from `window`; nullopt: the name is not a command.
using PageCommandHandler = std::function<std::optional<CommandReply>(
    std::string_view command, const nlohmann::json& args, std::string_view window)>;

// The refusal of a call of a command the program does not have.
std::string unknown_command_text(std::string_view command);

// Answers one message of a page of `window`: the reply message, or nullopt when the message is
// not a command call (then nothing is answered). Missing arguments are an empty object; a
// command the handler does not know is refused with `unknown_command_text`. Where the message
// came from is the platform's to check first.
std::optional<nlohmann::ordered_json> answer_page_message(std::string_view message_json,
                                                          std::string_view window,
                                                          const PageCommandHandler& handler);

// The message that carries an event to the pages; nullopt when the payload is not JSON. The
// payload is re-serialised from its parsed form, so only JSON data (never code) reaches a page.
std::optional<nlohmann::ordered_json> event_message(std::string_view event,
                                                    std::string_view payload_json);

// A message as text. Invalid UTF-8 in a value does not throw; it reaches the page replaced.
std::string serialise_page_message(const nlohmann::ordered_json& message);

} // namespace zentrivo
