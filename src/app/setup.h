#pragma once

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// The setup hook: runs once the shell has created the windows. Brings up the tray, the settings,
// the activation shortcut and the sign-in entry, the settings window's close handling, and ends
// by showing the settings window. The first failing step ends the sequence with its error and
// leaves what the earlier steps created in place; the shell then stops the process.
Status setup_application(AppHandle app);

} // namespace zentrivo
