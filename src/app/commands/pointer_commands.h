#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "commands/argument_reader.h"
#include "platform/application_host.h"

namespace zentrivo {

// Command bodies of the pointer input: each reads its arguments, then runs the operation of the
// same name and answers null or the operation's error text.
CommandReply perform_mouse_action_command(AppHandle app, std::string_view calling_window,
                                          ArgumentReader& args);
CommandReply perform_free_mouse_action_command(AppHandle app, std::string_view calling_window,
                                               ArgumentReader& args);
CommandReply move_pointer_relative_command(AppHandle app, std::string_view calling_window,
                                           ArgumentReader& args);
CommandReply scroll_mouse_command(AppHandle app, std::string_view calling_window,
                                  ArgumentReader& args);
CommandReply scroll_free_command(AppHandle app, std::string_view calling_window,
                                 ArgumentReader& args);

} // namespace zentrivo
