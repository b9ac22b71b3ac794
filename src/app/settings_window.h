#pragma once

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// Brings the settings window to the user: finds it (or creates it again when it is gone), sets its
// icon, shows it, restores it from the minimised state and gives it the focus, in that order.
Status open_settings_window(AppHandle app);

// Turns a close request on the settings window into hiding it, so the process, its tray icon and
// the page's unsaved edits stay alive. Attached once, to the window created at start.
void hide_settings_on_close(AppHandle app);

} // namespace zentrivo
