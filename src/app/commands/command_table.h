#pragma once

#include <span>
#include <string_view>

#include "app/app_handle.h"
#include "commands/argument_reader.h"
#include "platform/application_host.h"

namespace zentrivo {

// One command: its exact name and its body. The body reads its arguments from `args` in its
// listed order, answers `args.refusal()` when `args.failed()`, and otherwise runs.
struct CommandEntry {
    std::string_view name;
    CommandReply (*run)(AppHandle app, std::string_view calling_window, ArgumentReader& args);
};

std::span<const CommandEntry> command_table();

} // namespace zentrivo
