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

// Parses the text the settings page records: modifier names ("Ctrl", "Alt", "Shift", "Meta",
// case-insensitive; "Control", "Super" and "Win" are accepted too) joined by "+" before one key.
// The key is "Space", a single character ("K", "7", ";"), a function key "F1" to "F24", or a key
// name as the webview reports it ("Enter", "Tab", "ArrowUp", "PageDown", ...). Fails with a
// sentence naming what is wrong.
Result<HotKey> parse_shortcut(std::string_view text);

} // namespace zentrivo::windows
