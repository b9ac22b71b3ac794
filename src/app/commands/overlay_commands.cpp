#include "app/commands/overlay_commands.h"

#include "app/grid_preview.h"
#include "app/overlay_cancel.h"
#include "commands/command_reply.h"
#include "overlay/monitor_switching.h"
#include "overlay/overlay_window.h"

namespace zentrivo {

CommandReply show_overlay_command(AppHandle app, std::string_view, ArgumentReader&) {
    return reply_from(show_overlay(app.overlay()));
}

CommandReply hide_overlay_command(AppHandle app, std::string_view, ArgumentReader&) {
    return reply_from(hide_overlay(app.shell(), app.overlay_active()));
}

CommandReply cancel_overlay_command(AppHandle app, std::string_view, ArgumentReader&) {
    return reply_from(cancel_overlay(app));
}

CommandReply enter_free_cursor_command(AppHandle app, std::string_view, ArgumentReader&) {
    return reply_from(enter_free_cursor(app.overlay()));
}

CommandReply switch_overlay_monitor_command(AppHandle app, std::string_view calling_window,
                                            ArgumentReader& args) {
    const auto direction = args.int32("direction");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    return reply_from(
        switch_overlay_monitor(app.platform().displays, app.shell(), calling_window, *direction));
}

CommandReply preview_grid_selection_command(AppHandle app, std::string_view calling_window,
                                            ArgumentReader& args) {
    const auto first = args.character("first");
    const auto second = args.character("second");
    const auto third = args.character("third");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    return reply_from(preview_grid_selection(app, calling_window, *first, *second, *third));
}

} // namespace zentrivo
