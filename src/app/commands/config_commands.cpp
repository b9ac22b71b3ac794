#include "app/commands/config_commands.h"

#include "app/apply_config.h"
#include "config/config_writer.h"

namespace zentrivo {

CommandReply get_config_command(AppHandle app, std::string_view, ArgumentReader&) {
    return CommandReply::success(config_to_json(load_config(app.files())));
}

CommandReply save_config_command(AppHandle app, std::string_view, ArgumentReader& args) {
    const std::optional<Config> config = args.config("config");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    if (Status saved = apply_and_store_config(app, *config); !saved) {
        return CommandReply::error(saved.error());
    }
    return CommandReply::success();
}

} // namespace zentrivo
