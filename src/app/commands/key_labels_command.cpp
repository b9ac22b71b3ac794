/*
 * Answers a page with the keyboard layout's labels, asked of the platform on each call and turned
 * into JSON.
 */
#include "app/commands/key_labels_command.h"

#include "overlay/overlay_key_labels.h"

namespace zentrivo {

CommandReply get_key_labels_command(AppHandle app, std::string_view,
                                    const command_arguments::get_key_labels&) {
    return CommandReply::success(key_labels_json(app.platform().layout.key_labels()));
}

} // namespace zentrivo
