#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "command_arguments/declared_arguments.h"
#include "platform/application_host.h"

namespace zentrivo {

// Command bodies of the pointer input: each runs the operation of the same name with its
// declared arguments and answers null or the operation's error text.
CommandReply perform_mouse_action_command(AppHandle app, std::string_view calling_window,
                                          const command_arguments::perform_mouse_action& args);
CommandReply
perform_free_mouse_action_command(AppHandle app, std::string_view calling_window,
                                  const command_arguments::perform_free_mouse_action& args);
CommandReply move_pointer_relative_command(AppHandle app, std::string_view calling_window,
                                           const command_arguments::move_pointer_relative& args);
CommandReply scroll_mouse_command(AppHandle app, std::string_view calling_window,
                                  const command_arguments::scroll_mouse& args);
CommandReply scroll_free_command(AppHandle app, std::string_view calling_window,
                                 const command_arguments::scroll_free& args);

} // namespace zentrivo
