#pragma once

#include <string_view>

#include "platform/application_host.h"

namespace zentrivo {

inline constexpr std::string_view PRODUCT_NAME = "Zentrivo";
// Set by the build from the repository's VERSION file.
inline constexpr std::string_view PRODUCT_VERSION = ZENTRIVO_VERSION_TEXT;
inline constexpr std::string_view APP_IDENTIFIER = "app.zentrivo.desktop";
inline constexpr std::string_view PRODUCT_DESCRIPTION = "Keyboard-driven mouse control for Windows";

inline constexpr std::string_view SETTINGS_WINDOW_LABEL = "settings";
inline constexpr std::string_view OVERLAY_WINDOW_LABEL = "overlay";

// The settings window as the shell creates it at start, and as it is re-created when missing.
WindowDefinition settings_window_definition();
WindowDefinition overlay_window_definition();

// Identity, both window definitions, the page bundle and the default window icon, fixed when
// the program is built.
ShellConfig embedded_shell_config();

} // namespace zentrivo
