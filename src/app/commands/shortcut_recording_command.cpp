#include "app/commands/shortcut_recording_command.h"

namespace zentrivo {

CommandReply set_shortcut_recording_command(AppHandle app, std::string_view, ArgumentReader& args) {
    const std::optional<bool> recording = args.boolean("recording");
    if (args.failed()) {
        return CommandReply::error(args.refusal());
    }
    app.state().shortcut_recording.exchange(*recording);
    return CommandReply::success();
}

} // namespace zentrivo
