#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "command_arguments/declared_arguments.h"
#include "platform/application_host.h"

namespace zentrivo {

// Command bodies of the overlay: each runs the operation of the same name with its declared
// arguments and answers null or the operation's error text.
CommandReply show_overlay_command(AppHandle app, std::string_view calling_window,
                                  const command_arguments::show_overlay& args);
CommandReply hide_overlay_command(AppHandle app, std::string_view calling_window,
                                  const command_arguments::hide_overlay& args);
CommandReply cancel_overlay_command(AppHandle app, std::string_view calling_window,
                                    const command_arguments::cancel_overlay& args);
CommandReply enter_free_cursor_command(AppHandle app, std::string_view calling_window,
                                       const command_arguments::enter_free_cursor& args);
CommandReply switch_overlay_monitor_command(AppHandle app, std::string_view calling_window,
                                            const command_arguments::switch_overlay_monitor& args);
CommandReply preview_grid_selection_command(AppHandle app, std::string_view calling_window,
                                            const command_arguments::preview_grid_selection& args);

} // namespace zentrivo
