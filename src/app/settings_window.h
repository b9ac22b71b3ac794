#pragma once

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// Brings the settings window to the user: finds it (or creates it again when it is gone), sets its
// icon, shows it, restores it from the minimised state and gives it the focus, in that order.
Status open_settings_window(AppHandle app);

// Turns a close request on the settings window into hiding it, so that the process and its tray
// icon stay alive, and ends a shortcut recording the page had begun. Whether the page's unsaved
// edits survive is the platform's: the Windows program keeps the page while the window is hidden,
// the Linux program releases it. Attached once, to the window created at start.
void hide_settings_on_close(AppHandle app);

} // namespace zentrivo
