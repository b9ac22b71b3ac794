#pragma once

#include <string>

#include "app/app_handle.h"
#include "platform/shortcut_service.h"

namespace zentrivo {

// The global shortcut service's handler: a press of the registered combination opens the overlay.
void on_activation_shortcut(AppHandle app, const std::string& shortcut, ShortcutState state);

} // namespace zentrivo
