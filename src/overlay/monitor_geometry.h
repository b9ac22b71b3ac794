#pragma once

#include <cstdint>
#include <string_view>

#include "platform/geometry.h"
#include "platform/status.h"
#include "platform/window_shell.h"

namespace zentrivo {

// The x of a rectangle's horizontal centre: its x plus half its width, the width taken as a
// signed 32-bit value and halved toward zero. Answered in 64 bits so that no sum can overflow.
std::int64_t horizontal_centre(Point position, Size size);

// Moves and sizes the window to the monitor's full rectangle (the work area is ignored, so the
// taskbar is covered). Position comes first; a failed move leaves the size alone.
Status cover_monitor(WindowShell& shell, std::string_view label, const Monitor& monitor);

} // namespace zentrivo
