#include "app/commands/command_table.h"

#include "app/commands/config_commands.h"
#include "app/commands/key_labels_command.h"
#include "app/commands/overlay_commands.h"
#include "app/commands/pointer_commands.h"
#include "app/commands/shortcut_recording_command.h"
#include "command_arguments/declared_arguments.h"
#include "core/page_contract.h"

namespace zentrivo {
namespace {

template <class Arguments>
using CommandBody = CommandReply (*)(AppHandle app, std::string_view calling_window,
                                     const Arguments& args);

template <class Arguments, CommandBody<Arguments> body>
CommandReply read_then_run(AppHandle app, std::string_view calling_window, ArgumentReader& args) {
    const std::optional<Arguments> read = read_declared_arguments<Arguments>(args);
    if (!read) {
        return CommandReply::error(args.refusal());
    }
    return body(app, calling_window, *read);
}

// Each declared command runs the body named after it, `<name>_command`, which takes the struct of
// its declared arguments: a command without a body, or a body reading an undeclared argument,
// does not compile.
#define ZENTRIVO_COMMAND_ENTRY(command, result, callers, ARGUMENTS)                                \
    CommandEntry{#command, callers, read_then_run<command_arguments::command, &command##_command>},
constexpr CommandEntry COMMANDS[] = {ZENTRIVO_PAGE_COMMANDS(ZENTRIVO_COMMAND_ENTRY)};
#undef ZENTRIVO_COMMAND_ENTRY

} // namespace

std::span<const CommandEntry> command_table() {
    return COMMANDS;
}

} // namespace zentrivo
