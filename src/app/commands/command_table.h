#pragma once

#include <span>
#include <string_view>

#include "app/app_handle.h"
#include "command_arguments/argument_reader.h"
#include "platform/application_host.h"

namespace zentrivo {

// One command of core/page_contract.h: its exact name, the labels of the windows whose pages call
// it (space-separated; empty for a command no page calls), and `run`, which reads the declared
// arguments from `args` and, when they could all be read, runs the body with them; otherwise it
// answers the reader's refusal and the body does not run.
struct CommandEntry {
    std::string_view name;
    std::string_view callers;
    CommandReply (*run)(AppHandle app, std::string_view calling_window, ArgumentReader& args);
};

// Every command of the declaration, in its order.
std::span<const CommandEntry> command_table();

} // namespace zentrivo
