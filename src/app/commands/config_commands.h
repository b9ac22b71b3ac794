#pragma once
// The command bodies of the settings record.

#include <string_view>

#include "app/app_handle.h"
#include "commands/argument_reader.h"
#include "platform/application_host.h"

namespace zentrivo {

// Answers the record of the settings file (the defaults when it cannot be read). Never fails.
CommandReply get_config_command(AppHandle app, std::string_view calling_window,
                                ArgumentReader& args);
// Reads `config` and saves it; answers null or the save's error text.
CommandReply save_config_command(AppHandle app, std::string_view calling_window,
                                 ArgumentReader& args);

} // namespace zentrivo
