#include "app/commands/command_table.h"

#include "app/commands/config_commands.h"
#include "app/commands/overlay_commands.h"
#include "app/commands/pointer_commands.h"
#include "app/commands/shortcut_recording_command.h"

namespace zentrivo {
namespace {

// In the order of the command table that the pages are written against.
constexpr CommandEntry COMMANDS[] = {
    {"get_config", get_config_command},
    {"save_config", save_config_command},
    {"set_shortcut_recording", set_shortcut_recording_command},
    {"show_overlay", show_overlay_command},
    {"hide_overlay", hide_overlay_command},
    {"cancel_overlay", cancel_overlay_command},
    {"enter_free_cursor", enter_free_cursor_command},
    {"switch_overlay_monitor", switch_overlay_monitor_command},
    {"preview_grid_selection", preview_grid_selection_command},
    {"perform_mouse_action", perform_mouse_action_command},
    {"perform_free_mouse_action", perform_free_mouse_action_command},
    {"move_pointer_relative", move_pointer_relative_command},
    {"scroll_mouse", scroll_mouse_command},
    {"scroll_free", scroll_free_command},
};

} // namespace

std::span<const CommandEntry> command_table() {
    return COMMANDS;
}

} // namespace zentrivo
