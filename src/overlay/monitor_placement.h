#pragma once

#include <atomic>
#include <string_view>

#include "platform/displays.h"
#include "platform/status.h"
#include "platform/window_shell.h"

namespace zentrivo {

// Covers the monitor under the pointer with the window, or the primary monitor when the pointer
// is on none.
Status place_on_pointer_monitor(Displays& displays, WindowShell& shell, std::string_view label);

// Decides at each opening whether the overlay moves to the pointer's monitor: always when it
// follows the pointer, otherwise only the first time in the life of the process, which
// `overlay_placed` remembers.
Status apply_placement_rule(Displays& displays, WindowShell& shell,
                            std::atomic<bool>& overlay_placed, std::string_view label,
                            bool follow_pointer_monitor);

} // namespace zentrivo
