#pragma once

#include <string_view>

namespace zentrivo {

inline constexpr std::string_view PRODUCT_NAME = "Zentrivo";
// Set by the build from the repository's VERSION file.
inline constexpr std::string_view PRODUCT_VERSION = ZENTRIVO_VERSION_TEXT;
// Names the settings folder and the sign-in entry as well as the application.
inline constexpr std::string_view APP_IDENTIFIER = "app.zentrivo.desktop";
inline constexpr std::string_view PRODUCT_DESCRIPTION = "Keyboard-driven mouse control for Windows";

} // namespace zentrivo
