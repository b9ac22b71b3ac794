#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app_handle.h"
#include "platform/application_host.h"

namespace zentrivo {

// Dispatches one page call. nullopt: not a command of the table (the shell refuses it).
std::optional<CommandReply> handle_command(AppHandle app, std::string_view command,
                                           const nlohmann::json& args,
                                           std::string_view calling_window);

} // namespace zentrivo
