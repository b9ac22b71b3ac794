#pragma once

#include <string_view>

namespace zentrivo {

// The keyboard hook's failures as the Windows program words them; the sim, which stands in for
// Windows, words them the same.
inline constexpr std::string_view WIN32_HOOK_INSTALL_FAILED =
    "Unable to install the Windows keyboard hook";
inline constexpr std::string_view WIN32_HOOK_START_TIMED_OUT =
    "Timed out while starting the Windows keyboard hook";

} // namespace zentrivo
