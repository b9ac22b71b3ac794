/*
 * Passes a page's mouse actions, moves and scrolls on to the pointer operations and replies with
 * their status. Actions and scroll_free take the whole application handle because they also hide
 * the overlay, while the other two need just the mouse.
 */
#include "app/commands/pointer_commands.h"

#include "app/commands/command_reply.h"
#include "app/free_cursor_actions.h"
#include "app/grid_mouse_action.h"
#include "pointer/free_cursor.h"

namespace zentrivo {

CommandReply perform_mouse_action_command(AppHandle app, std::string_view,
                                          const command_arguments::perform_mouse_action& args) {
    return reply_from(perform_mouse_action(app, args.action));
}

CommandReply
perform_free_mouse_action_command(AppHandle app, std::string_view,
                                  const command_arguments::perform_free_mouse_action& args) {
    return reply_from(perform_free_mouse_action(app, args.action));
}

CommandReply move_pointer_relative_command(AppHandle app, std::string_view,
                                           const command_arguments::move_pointer_relative& args) {
    return reply_from(move_pointer_relative(app.mouse(), args.dx, args.dy));
}

// Sends the scroll without touching the overlay here; scroll_free below hides it first and
// re-enters free cursor mode afterwards.
CommandReply scroll_mouse_command(AppHandle app, std::string_view,
                                  const command_arguments::scroll_mouse& args) {
    return reply_from(scroll_wheel(app.mouse(), args.vertical, args.horizontal));
}

CommandReply scroll_free_command(AppHandle app, std::string_view,
                                 const command_arguments::scroll_free& args) {
    return reply_from(scroll_free(app, args.vertical, args.horizontal));
}

} // namespace zentrivo
