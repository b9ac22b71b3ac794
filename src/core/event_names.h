/*
 * Keeps event names as shared compile-time constants, so a misspelt identifier stops the build
 * where a misspelt string literal would still compile.
 */
#pragma once

#include <string_view>

namespace zentrivo {

inline constexpr std::string_view EVENT_CONFIG_UPDATED = "config-updated";
inline constexpr std::string_view EVENT_OVERLAY_KEY = "overlay-key";
inline constexpr std::string_view EVENT_OVERLAY_CONTROL = "overlay-control";
inline constexpr std::string_view EVENT_OVERLAY_RESET = "overlay-reset";
inline constexpr std::string_view EVENT_ENTER_FREE_CURSOR = "enter-free-cursor";

} // namespace zentrivo
