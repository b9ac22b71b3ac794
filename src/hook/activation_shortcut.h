#pragma once

#include <string>
#include <string_view>

#include "core/app_handle.h"
#include "config/config.h"
#include "platform/shortcut_service.h"
#include "platform/status.h"

namespace zentrivo {

// True for "LeftShift" in any letter case, nothing more and nothing less.
bool is_hook_shortcut(std::string_view text);
// The shortcut step of saving: unregister all, register unless the tap or disabled, then
// `hook_activation`.
Status register_activation_shortcut(AppHandle app, const Config& config);
// The shortcut step of start-up: register unless the tap or disabled, then `hook_activation`.
Status apply_startup_shortcut(AppHandle app, const Config& config);
// The global shortcut service's handler.
void on_activation_shortcut(AppHandle app, const std::string& shortcut, ShortcutState state);

} // namespace zentrivo
