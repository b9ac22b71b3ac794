#pragma once

#include <string_view>

namespace zentrivo {

// True for "LeftShift" in any letter case, nothing more and nothing less: the activation the
// hook recognises itself, which no shortcut service registers.
bool is_hook_shortcut(std::string_view text);

} // namespace zentrivo
