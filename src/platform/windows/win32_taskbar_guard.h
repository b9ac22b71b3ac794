#pragma once

#include <vector>

#include <windows.h>

namespace zentrivo::windows {

// Keeps the taskbar as it was while a full-monitor topmost overlay comes and goes. Explorer can
// take such an overlay for a full-screen application and drop the taskbar's own topmost state;
// the guard notes which taskbars were topmost when the overlay went up and gives back that state
// to those that lost it once the overlay is hidden. Lives on the thread that owns the overlay.
class TaskbarGuard {
public:
    // Call before the overlay is shown or raised. Notes the taskbars that are topmost now (a
    // taskbar noted earlier in the same showing stays noted) and tells the taskbar that the
    // overlay is not a full-screen window.
    void overlay_raising(HWND overlay);
    // Call after the overlay is hidden. Makes every noted taskbar that lost its topmost state
    // topmost again, without activating anything, and forgets them.
    void overlay_hidden();

private:
    // The taskbars that were topmost when the overlay went up; empty while it is hidden.
    std::vector<HWND> topmost_taskbars_;
    bool overlay_up_ = false;
};

// The top-level taskbar windows: the primary one and one per further monitor.
std::vector<HWND> find_taskbar_windows();

} // namespace zentrivo::windows
