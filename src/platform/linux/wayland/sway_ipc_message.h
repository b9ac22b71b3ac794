#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace zentrivo::linux_desktop {

// sway's IPC (i3's): each message is the magic "i3-ipc", the payload's length and the message's
// type as 32-bit integers in the host's byte order, then the payload (JSON, or a command text).
inline constexpr std::string_view SWAY_IPC_MAGIC = "i3-ipc";
inline constexpr std::size_t SWAY_IPC_HEADER_SIZE = 14;
inline constexpr std::uint32_t SWAY_IPC_RUN_COMMAND = 0;
inline constexpr std::uint32_t SWAY_IPC_SUBSCRIBE = 2;
inline constexpr std::uint32_t SWAY_IPC_GET_CONFIG = 9;
// Events have the high bit set.
inline constexpr std::uint32_t SWAY_IPC_EVENT_BIT = 0x80000000u;
inline constexpr std::uint32_t SWAY_IPC_WORKSPACE_EVENT = 0x80000000u;
inline constexpr std::uint32_t SWAY_IPC_BINDING_EVENT = 0x80000005u;
// Far above any answer the program asks for (its config is the largest); a longer one means the
// stream is not sway's.
inline constexpr std::uint32_t SWAY_IPC_MAX_PAYLOAD = 16u * 1024u * 1024u;

struct SwayIpcMessage {
    std::uint32_t type = 0;
    std::string payload;
};

std::string encode_sway_ipc(std::uint32_t type, std::string_view payload);

// Takes the first whole message off the front of `buffer`: nothing while it is still incomplete,
// a failure when the bytes cannot be sway's (wrong magic, absurd length).
Result<std::optional<SwayIpcMessage>> take_sway_ipc_message(std::string& buffer);

// The command of a `binding` event ("run" change), or nothing for any other payload.
std::optional<std::string> binding_event_command(std::string_view payload);

// The commands of one answer to RUN_COMMAND that failed, with sway's reason each.
std::vector<std::string> failed_command_errors(std::string_view payload);

// The `config` member of the GET_CONFIG answer.
std::optional<std::string> config_of_answer(std::string_view payload);

} // namespace zentrivo::linux_desktop
