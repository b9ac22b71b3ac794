#pragma once
// The command body that tells a page what the user's keyboard layout prints on the grid's keys.

#include <string_view>

#include "app/app_handle.h"
#include "command_arguments/declared_arguments.h"
#include "platform/application_host.h"

namespace zentrivo {

// Answers the current layout's labels, as `key-labels` carries them. Never fails.
CommandReply get_key_labels_command(AppHandle app, std::string_view calling_window,
                                    const command_arguments::get_key_labels& args);

} // namespace zentrivo
