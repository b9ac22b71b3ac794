#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "commands/argument_reader.h"
#include "platform/application_host.h"

namespace zentrivo {

// Command bodies of the overlay: each reads its arguments, then runs the operation of the same
// name and answers null or the operation's error text.
CommandReply show_overlay_command(AppHandle app, std::string_view calling_window,
                                  ArgumentReader& args);
CommandReply hide_overlay_command(AppHandle app, std::string_view calling_window,
                                  ArgumentReader& args);
CommandReply cancel_overlay_command(AppHandle app, std::string_view calling_window,
                                    ArgumentReader& args);
CommandReply enter_free_cursor_command(AppHandle app, std::string_view calling_window,
                                       ArgumentReader& args);
CommandReply switch_overlay_monitor_command(AppHandle app, std::string_view calling_window,
                                            ArgumentReader& args);
CommandReply preview_grid_selection_command(AppHandle app, std::string_view calling_window,
                                            ArgumentReader& args);

} // namespace zentrivo
