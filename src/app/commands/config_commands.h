#pragma once
// The command bodies of the settings record.

#include <string_view>

#include "app/app_handle.h"
#include "command_arguments/declared_arguments.h"
#include "platform/application_host.h"

namespace zentrivo {

// Answers the record of the settings file (the defaults when it cannot be read). Never fails.
CommandReply get_config_command(AppHandle app, std::string_view calling_window,
                                const command_arguments::get_config& args);
// Saves `config`; answers null or the save's error text.
CommandReply save_config_command(AppHandle app, std::string_view calling_window,
                                 const command_arguments::save_config& args);

} // namespace zentrivo
