#pragma once

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// Leaves the overlay without acting: releases a button a drag holds, then hides the overlay.
Status cancel_overlay(AppHandle app);

} // namespace zentrivo
