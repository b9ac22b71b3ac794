#pragma once

#include <cstdint>
#include <string_view>

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

// Free cursor actions and scrolls hide the overlay so the input reaches the window beneath, then
// re-enter free cursor mode.
Status perform_free_mouse_action(AppHandle app, std::string_view action_text);
Status scroll_free(AppHandle app, std::int32_t vertical, std::int32_t horizontal);

} // namespace zentrivo
