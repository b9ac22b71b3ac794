#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace zentrivo {

// A combination in the form the settings page records: modifier names joined by "+" before one
// key, e.g. "Ctrl+Alt+K", "Ctrl+Shift+F8", "Meta+Space". Every platform's shortcut service reads
// the text through this parser and maps `key` onto its own key codes, so the same text means the
// same combination everywhere.
//
// Names are written as the page writes them (capital first letter); a few common other spellings
// are read too: "Control" for Ctrl, "Win" and "Super" for Meta, and key names such as "Esc",
// "Return", "Del", "Up" or "Plus". Only a single letter may be given in either case.
struct ShortcutCombination {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    // The key in its one spelling: one character ("K", "1", "+"; letters upper-cased), a
    // function key "F1" to "F24", or a key name ("Space", "Enter", "ArrowUp", "Numpad7", ...).
    std::string key;
};

// Fails with a sentence that names what is wrong with the text.
Result<ShortcutCombination> parse_shortcut_text(std::string_view text);

// True for the key names this parser gives besides single characters ("Space", "F8", ...).
bool is_named_shortcut_key(std::string_view key);

} // namespace zentrivo
