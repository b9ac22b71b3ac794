#include "app/commands/pointer_commands.h"

#include "app/free_cursor_actions.h"
#include "app/grid_mouse_action.h"
#include "commands/command_reply.h"
#include "pointer/free_cursor.h"

namespace zentrivo {

CommandReply perform_mouse_action_command(AppHandle app, std::string_view, ArgumentReader& args) {
    const auto action = args.text("action");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    return reply_from(perform_mouse_action(app, *action));
}

CommandReply perform_free_mouse_action_command(AppHandle app, std::string_view,
                                               ArgumentReader& args) {
    const auto action = args.text("action");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    return reply_from(perform_free_mouse_action(app, *action));
}

CommandReply move_pointer_relative_command(AppHandle app, std::string_view, ArgumentReader& args) {
    const auto dx = args.int32("dx");
    const auto dy = args.int32("dy");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    return reply_from(move_pointer_relative(app.mouse(), *dx, *dy));
}

CommandReply scroll_mouse_command(AppHandle app, std::string_view, ArgumentReader& args) {
    const auto vertical = args.int32("vertical");
    const auto horizontal = args.int32("horizontal");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    return reply_from(scroll_wheel(app.mouse(), *vertical, *horizontal));
}

CommandReply scroll_free_command(AppHandle app, std::string_view, ArgumentReader& args) {
    const auto vertical = args.int32("vertical");
    const auto horizontal = args.int32("horizontal");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    return reply_from(scroll_free(app, *vertical, *horizontal));
}

} // namespace zentrivo
