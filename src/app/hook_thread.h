#pragma once

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// Starts the keyboard hook thread and waits up to 2 seconds for its report.
Status start_keyboard_hook(AppHandle app);

} // namespace zentrivo
