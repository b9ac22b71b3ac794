#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace zentrivo {

// A combination in the form the settings page records: modifier names joined by "+" before one
// key, e.g. "Ctrl+Alt+K", "Ctrl+Shift+F8", "Meta+Space". Every platform's shortcut service reads
// the text through this parser and maps `key` onto its own key codes.
struct ShortcutCombination {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    // The key as written: one upper-case character ("K", "1", "+"), or a key name ("Space",
    // "F8", "Enter", "ArrowUp", ...). Letters are upper-cased.
    std::string key;
};

// Fails with a sentence that names what is wrong with the text.
Result<ShortcutCombination> parse_shortcut_text(std::string_view text);

// True for key names this parser accepts besides single characters.
bool is_named_shortcut_key(std::string_view key);

} // namespace zentrivo
