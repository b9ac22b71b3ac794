#pragma once

#include <string_view>

namespace zentrivo {

// The labels that the shell, the commands and the pages know each window by.
inline constexpr std::string_view SETTINGS_WINDOW_LABEL = "settings";
inline constexpr std::string_view OVERLAY_WINDOW_LABEL = "overlay";

} // namespace zentrivo
