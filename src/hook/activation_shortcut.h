#pragma once

#include <string_view>

#include "config/config.h"
#include "core/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// True for "LeftShift" in any letter case, nothing more and nothing less.
bool is_hook_shortcut(std::string_view text);
// The shortcut step of saving: unregister all, register unless the tap or disabled, then
// `hook_activation`.
Status register_activation_shortcut(AppHandle app, const Config& config);
// The shortcut step of start-up: register unless the tap or disabled, then `hook_activation`.
Status apply_startup_shortcut(AppHandle app, const Config& config);

} // namespace zentrivo
