/*
 * Serves a page's reading and saving of the settings record. Reading loads the file on each call,
 * so no copy is kept here; saving replies with the first failing step's error text, or success.
 */
#include "app/commands/config_commands.h"

#include "app/apply_config.h"
#include "config/config_writer.h"

namespace zentrivo {

CommandReply get_config_command(AppHandle app, std::string_view,
                                const command_arguments::get_config&) {
    return CommandReply::success(config_to_json(load_config(app.files())));
}

CommandReply save_config_command(AppHandle app, std::string_view,
                                 const command_arguments::save_config& args) {
    if (Status saved = apply_and_store_config(app, args.config); !saved) {
        return CommandReply::error(saved.error());
    }
    return CommandReply::success();
}

} // namespace zentrivo
