#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// Resolves a three-key selection against the calling window's current rectangle and moves the
// pointer onto that point at once. Nothing is remembered: a following mouse action acts wherever
// the pointer then is.
Status preview_grid_selection(AppHandle app, std::string_view window, std::string_view first,
                              std::string_view second, std::string_view third);

} // namespace zentrivo
