#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "command_arguments/declared_arguments.h"
#include "platform/application_host.h"

namespace zentrivo {

// Stores `recording` into `shortcut_recording`, so that the Left Shift tap does not open the
// overlay while the settings page records a new shortcut.
CommandReply set_shortcut_recording_command(AppHandle app, std::string_view calling_window,
                                            const command_arguments::set_shortcut_recording& args);

} // namespace zentrivo
