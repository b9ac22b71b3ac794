#include "commands/command_table.h"

#include "config/config_commands.h"
#include "hook/shortcut_recording_command.h"

namespace zentrivo {
namespace {

// In the order of the command table that the pages are written against.
constexpr CommandEntry COMMANDS[] = {
    {"get_config", get_config_command},
    {"save_config", save_config_command},
    {"set_shortcut_recording", set_shortcut_recording_command},
};

} // namespace

std::span<const CommandEntry> command_table() {
    return COMMANDS;
}

} // namespace zentrivo
