/*
 * Passes a page's overlay calls on to the overlay operations and turns each returned status into
 * the page's reply through reply_from. The bodies keep no state and check no argument themselves,
 * so a refusal comes from the operation behind them.
 */
#include "app/commands/overlay_commands.h"

#include "app/commands/command_reply.h"
#include "app/grid_preview.h"
#include "app/overlay_cancel.h"
#include "overlay/monitor_switching.h"
#include "overlay/overlay_window.h"

namespace zentrivo {

CommandReply show_overlay_command(AppHandle app, std::string_view,
                                  const command_arguments::show_overlay&) {
    return reply_from(show_overlay(app.overlay()));
}

CommandReply hide_overlay_command(AppHandle app, std::string_view,
                                  const command_arguments::hide_overlay&) {
    return reply_from(hide_overlay(app.shell(), app.overlay_active()));
}

// Differs from the plain hide above in that a button held by a drag is released first.
CommandReply cancel_overlay_command(AppHandle app, std::string_view,
                                    const command_arguments::cancel_overlay&) {
    return reply_from(cancel_overlay(app));
}

CommandReply enter_free_cursor_command(AppHandle app, std::string_view,
                                       const command_arguments::enter_free_cursor&) {
    return reply_from(enter_free_cursor(app.overlay()));
}

CommandReply switch_overlay_monitor_command(AppHandle app, std::string_view calling_window,
                                            const command_arguments::switch_overlay_monitor& args) {
    return reply_from(switch_overlay_monitor(app.platform().displays, app.shell(), calling_window,
                                             args.direction));
}

// The three keys go on as text; preview_grid_selection refuses a bad one with an error, which
// becomes this reply, before the pointer moves.
CommandReply preview_grid_selection_command(AppHandle app, std::string_view calling_window,
                                            const command_arguments::preview_grid_selection& args) {
    return reply_from(
        preview_grid_selection(app, calling_window, args.first, args.second, args.third));
}

} // namespace zentrivo
