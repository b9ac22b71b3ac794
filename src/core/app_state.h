#pragma once

#include <atomic>

namespace zentrivo {

// The process-wide runtime flags, shared between the main thread and the keyboard hook thread
// without a lock. All start false and none is persisted.
struct AppState {
    // The live activation is the Left Shift tap recognised by the hook.
    std::atomic<bool> hook_activation{false};
    // Ctrl+Alt+Pause switched both activation ways off.
    std::atomic<bool> emergency_disabled{false};
    // The overlay is shown and the hook captures its keys.
    std::atomic<bool> overlay_active{false};
    // The settings page is recording a new shortcut.
    std::atomic<bool> shortcut_recording{false};
    // The overlay window has been placed on a monitor at least once in this process.
    std::atomic<bool> overlay_placed{false};
    // The program pressed the left mouse button and has not released it.
    std::atomic<bool> left_button_held{false};
};

} // namespace zentrivo
