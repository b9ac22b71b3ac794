#pragma once

#include <atomic>

#include "core/overlay_active_flag.h"
#include "overlay/overlay_key_labels.h"
#include "platform/displays.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "platform/window_shell.h"

namespace zentrivo {

// What opening the overlay uses: its window, the monitors and the pointer, the settings file
// (whether the overlay follows the pointer's monitor is read afresh at each opening), the capture
// flag, the flag that says whether the overlay was ever placed on a monitor, and the keyboard
// layout whose labels the pages draw. Cheap to copy; it owns none of them.
struct OverlayServices {
    WindowShell& shell;
    Displays& displays;
    FileSystem& files;
    OverlayActiveFlag overlay_active;
    std::atomic<bool>& overlay_placed;
    KeyLabelServices key_labels;
};

void prepare_overlay_window(WindowShell& shell);
Status show_overlay(const OverlayServices& overlay);
// On the main thread, like every window operation; the keyboard hook posts it there.
Status hide_overlay(WindowShell& shell, OverlayActiveFlag overlay_active);
Status enter_free_cursor(const OverlayServices& overlay);

} // namespace zentrivo
