#pragma once

#include "core/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

void prepare_overlay_window(AppHandle app);
Status show_overlay(AppHandle app);
// On the main thread, like every window operation; the keyboard hook posts it there.
Status hide_overlay(AppHandle app);
Status cancel_overlay(AppHandle app);
Status enter_free_cursor(AppHandle app);

} // namespace zentrivo
