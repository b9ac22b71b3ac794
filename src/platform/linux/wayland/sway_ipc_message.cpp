/*
 * Builds and splits the binary frames of sway's IPC and reads the few JSON fields the program
 * needs from their payloads. Splitting works on a buffer that the caller keeps filling, and the
 * buffer changes only when a whole message is taken from it. Malformed JSON raises no exception:
 * it becomes an empty result or, for the answer to a command, an error text.
 */
#include "platform/linux/wayland/sway_ipc_message.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace zentrivo::linux_desktop {
namespace {

void append_u32(std::string& out, std::uint32_t value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

// Copies the bytes instead of casting the pointer, because the length sits at offset 6, which is
// not aligned for a 32-bit integer. The caller must have checked that four bytes are there.
std::uint32_t read_u32(const std::string& in, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, in.data() + at, sizeof value);
    return value;
}

std::optional<nlohmann::json> parse(std::string_view payload) {
    nlohmann::json value = nlohmann::json::parse(payload, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string encode_sway_ipc(std::uint32_t type, std::string_view payload) {
    std::string message(SWAY_IPC_MAGIC);
    append_u32(message, static_cast<std::uint32_t>(payload.size()));
    append_u32(message, type);
    message.append(payload);
    return message;
}

Result<std::optional<SwayIpcMessage>> take_sway_ipc_message(std::string& buffer) {
    // Compares only what has arrived: with "i3-" in the buffer, three characters are checked. A
    // foreign stream is thus refused before a full header is there, and an empty buffer passes as
    // incomplete.
    const std::size_t magic_seen = std::min(buffer.size(), SWAY_IPC_MAGIC.size());
    if (std::string_view(buffer).substr(0, magic_seen) != SWAY_IPC_MAGIC.substr(0, magic_seen)) {
        return failure("sway's IPC sent a message without its magic \"i3-ipc\"");
    }
    if (buffer.size() < SWAY_IPC_HEADER_SIZE) {
        return std::optional<SwayIpcMessage>();
    }
    const std::uint32_t length = read_u32(buffer, SWAY_IPC_MAGIC.size());
    // Checked before waiting for the payload; otherwise a senseless length would keep the buffer
    // growing while no message ever came out.
    if (length > SWAY_IPC_MAX_PAYLOAD) {
        return failure("sway's IPC announced a message of " + std::to_string(length) + " bytes");
    }
    if (buffer.size() < SWAY_IPC_HEADER_SIZE + length) {
        return std::optional<SwayIpcMessage>();
    }
    SwayIpcMessage message;
    message.type = read_u32(buffer, SWAY_IPC_MAGIC.size() + 4);
    message.payload = buffer.substr(SWAY_IPC_HEADER_SIZE, length);
    // Header and payload go together, so the next message starts at the front: a payload of 5
    // bytes removes 19.
    buffer.erase(0, SWAY_IPC_HEADER_SIZE + length);
    return std::optional<SwayIpcMessage>(std::move(message));
}

std::optional<std::string> binding_event_command(std::string_view payload) {
    const std::optional<nlohmann::json> event = parse(payload);
    if (!event || !event->is_object()) {
        return std::nullopt;
    }
    const auto change = event->find("change");
    const auto binding = event->find("binding");
    // A `change` that is not a string compares unequal to "run" and is turned away here as well.
    if (change == event->end() || *change != "run" || binding == event->end() ||
        !binding->is_object()) {
        return std::nullopt;
    }
    const auto command = binding->find("command");
    if (command == binding->end() || !command->is_string()) {
        return std::nullopt;
    }
    return command->get<std::string>();
}

std::vector<std::string> failed_command_errors(std::string_view payload) {
    std::vector<std::string> errors;
    const std::optional<nlohmann::json> answer = parse(payload);
    if (!answer || !answer->is_array()) {
        errors.emplace_back("sway's IPC gave no answer to a command");
        return errors;
    }
    for (const nlohmann::json& result : *answer) {
        // An object without `success` counts as failed, while an entry that is no object is passed
        // over. An empty list therefore means that no entry reported a failure.
        if (!result.is_object() || result.value("success", false)) {
            continue;
        }
        const auto error = result.find("error");
        errors.push_back(error != result.end() && error->is_string() ? error->get<std::string>()
                                                                     : "no reason given");
    }
    return errors;
}

std::optional<std::string> config_of_answer(std::string_view payload) {
    const std::optional<nlohmann::json> answer = parse(payload);
    if (!answer || !answer->is_object()) {
        return std::nullopt;
    }
    const auto config = answer->find("config");
    if (config == answer->end() || !config->is_string()) {
        return std::nullopt;
    }
    return config->get<std::string>();
}

} // namespace zentrivo::linux_desktop
