#pragma once

#include <string_view>

#include "platform/status.h"

namespace zentrivo::windows {

// A combination as RegisterHotKey takes it: MOD_* flags and a virtual-key code.
struct HotKey {
    unsigned modifiers = 0;
    unsigned virtual_key = 0;
    bool operator==(const HotKey&) const = default;
};

// Reads the text with the shared shortcut parser (platform/common/shortcut_text.h) and names its
// key by the virtual-key code of the current keyboard layout. Fails with the parser's sentence,
// or when no key of the layout types the character.
Result<HotKey> hot_key_from_text(std::string_view text);

} // namespace zentrivo::windows
