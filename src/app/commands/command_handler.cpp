#include "app/commands/command_handler.h"

#include <exception>
#include <string>

#include "app/commands/command_table.h"

namespace zentrivo {

std::optional<CommandReply> handle_command(AppHandle app, std::string_view command,
                                           const nlohmann::json& args,
                                           std::string_view calling_window) {
    for (const CommandEntry& entry : command_table()) {
        if (entry.name != command) {
            continue;
        }
        ArgumentReader reader(command, args);
        // Errors are values throughout the core; an exception escaping a library still ends as
        // the one answer the page waits for, not as a lost call.
        try {
            return entry.run(app, calling_window, reader);
        } catch (const std::exception& error) {
            return CommandReply::error("command " + std::string(command) +
                                       " failed: " + error.what());
        }
    }
    return std::nullopt;
}

} // namespace zentrivo
