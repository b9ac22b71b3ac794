#pragma once

#include <cstdint>
#include <string_view>

#include "platform/displays.h"
#include "platform/status.h"
#include "platform/window_shell.h"

namespace zentrivo {

// Moves the window to the neighbouring monitor by horizontal centre: negative `direction` to the
// left, zero or positive to the right. At the outermost monitor nothing happens (no wrap-around).
Status switch_overlay_monitor(Displays& displays, WindowShell& shell, std::string_view window,
                              std::int32_t direction);

} // namespace zentrivo
