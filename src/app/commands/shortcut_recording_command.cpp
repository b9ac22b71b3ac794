#include "app/commands/shortcut_recording_command.h"

namespace zentrivo {

// The flag lives in the shared state, and its previous value is dropped, so repeating a call is
// harmless.
CommandReply set_shortcut_recording_command(AppHandle app, std::string_view,
                                            const command_arguments::set_shortcut_recording& args) {
    app.state().shortcut_recording.exchange(args.recording);
    return CommandReply::success();
}

} // namespace zentrivo
