#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// The last step of a grid selection: hides the overlay, performs the action at the pointer, and
// in continuous mode opens the overlay again for the next selection.
Status perform_mouse_action(AppHandle app, std::string_view action_text);

} // namespace zentrivo
