/*
 * Parses a shortcut such as "Ctrl+Shift+A" into modifier flags and one key in its canonical
 * spelling. The text is split on "+"; every part but the last must name a modifier, and the last
 * must name a key. Named keys, aliases and single characters are tried in that order, and the
 * first problem found ends the parse with a message meant for the user. The parts are views into
 * the caller's text, so they are used only while that text lives.
 */
#include "platform/common/shortcut_text.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace zentrivo {
namespace {

enum class Modifier { ctrl, alt, shift, meta };

// The page's names first; the rest are spellings people type by hand.
constexpr std::array<std::pair<std::string_view, Modifier>, 7> modifier_names{{
    {"Ctrl", Modifier::ctrl},
    {"Alt", Modifier::alt},
    {"Shift", Modifier::shift},
    {"Meta", Modifier::meta},
    {"Control", Modifier::ctrl},
    {"Win", Modifier::meta},
    {"Super", Modifier::meta},
}};

// Key names as the webview reports them (KeyboardEvent.key), which is what the page records; the
// keypad's keys, which the page records by the character they type, by their key-code names.
constexpr std::string_view named_keys[] = {
    "Space",          "Enter",         "Tab",      "Backspace",
    "Delete",         "Insert",        "Home",     "End",
    "PageUp",         "PageDown",      "ArrowUp",  "ArrowDown",
    "ArrowLeft",      "ArrowRight",    "Escape",   "Pause",
    "PrintScreen",    "ScrollLock",    "CapsLock", "NumLock",
    "ContextMenu",    "Numpad0",       "Numpad1",  "Numpad2",
    "Numpad3",        "Numpad4",       "Numpad5",  "Numpad6",
    "Numpad7",        "Numpad8",       "Numpad9",  "NumpadAdd",
    "NumpadSubtract", "NumpadMultiply"};

// Other spellings of a key, with the one this parser gives for it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> key_aliases{{
    {"Esc", "Escape"},
    {"Return", "Enter"},
    {"Del", "Delete"},
    {"Ins", "Insert"},
    {"Up", "ArrowUp"},
    {"Down", "ArrowDown"},
    {"Left", "ArrowLeft"},
    {"Right", "ArrowRight"},
    {"Menu", "ContextMenu"},
    {"Plus", "+"},
    {"Minus", "-"},
}};

// The match is exact and case-sensitive: "ctrl" names no modifier.
std::optional<Modifier> modifier_named(std::string_view name) {
    for (const auto& [known, modifier] : modifier_names) {
        if (known == name) {
            return modifier;
        }
    }
    return std::nullopt;
}

// Accepts F1 to F24 without leading zeros. "F12" builds 1, then 12 and passes; "F25" fails the
// range, "F05" the zero test, and a lone "F" is too short, so it stays an ordinary letter.
bool is_function_key(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F' || key[1] == '0') {
        return false;
    }
    int number = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 24;
}

// One code point encoded in UTF-8, without validating beyond the lead byte's length.
bool is_single_character(std::string_view text) {
    // Guards the read of text[0] below.
    if (text.empty()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    // A lead byte of 0xC3 promises 2 bytes, so "é" passes only if it is exactly 2 long. A
    // continuation byte (0x80 to 0xBF) gives 0, which no non-empty text matches.
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    return length == text.size();
}

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Returns at least one part for any input, so the caller may take back() unchecked. Empty parts
// are kept for the caller to refuse: "Ctrl++A" gives "Ctrl", "" and "A".
std::vector<std::string_view> split_on_plus(std::string_view text) {
    // A "+" key is written as the last part after a "+" separator ("Ctrl+Shift++").
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The bound includes size() so that a trailing separator still yields a last part: "Ctrl+"
    // gives "Ctrl" and "", and the empty key is refused later.
    while (start <= text.size()) {
        std::size_t plus = text.find('+', start);
        // In "Ctrl+Shift++" the third search starts at 11 and finds a plus there, the final
        // character of 12, so it is the key and not a separator.
        if (plus == start && plus + 1 == text.size()) {
            parts.push_back(text.substr(plus, 1));
            return parts;
        }
        if (plus == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
    return parts;
}

Status set_modifier(ShortcutCombination& combination, std::string_view part,
                    std::string_view text) {
    if (part.empty()) {
        return failure("\"" + std::string(text) + "\" has an empty name between two \"+\"");
    }
    const std::optional<Modifier> modifier = modifier_named(part);
    if (!modifier) {
        return failure("\"" + std::string(part) +
                       "\" is not a modifier; use Ctrl, Alt, Shift or Meta before the key");
    }
    bool& flag = *modifier == Modifier::ctrl    ? combination.ctrl
                 : *modifier == Modifier::alt   ? combination.alt
                 : *modifier == Modifier::shift ? combination.shift
                                                : combination.meta;
    // The flag records the meaning, not the spelling, so "Ctrl+Control+A" is refused as well.
    if (flag) {
        return failure("The modifier " + std::string(part) + " is named twice");
    }
    flag = true;
    return success();
}

// The key's one spelling, or nothing when the text names no key.
std::optional<std::string> canonical_key(std::string_view key) {
    if (is_named_shortcut_key(key)) {
        return std::string(key);
    }
    // An alias yields the same spelling as the direct form: "Plus" and a typed "+" both give "+".
    for (const auto& [alias, name] : key_aliases) {
        if (alias == key) {
            return std::string(name);
        }
    }
    if (!is_single_character(key)) {
        return std::nullopt;
    }
    std::string character(key);
    // Only ASCII letters are raised, so "a" and "A" give one key while "é" keeps its case.
    if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z') {
        character[0] = static_cast<char>(character[0] - 'a' + 'A');
    }
    return character;
}

} // namespace

// Aliases and single characters do not count here: "Esc" and "A" are both false, "Escape" and "F5"
// true.
bool is_named_shortcut_key(std::string_view key) {
    for (std::string_view name : named_keys) {
        if (name == key) {
            return true;
        }
    }
    return is_function_key(key);
}

Result<ShortcutCombination> parse_shortcut_text(std::string_view text) {
    // Only wholly blank text is caught here. Parts are not trimmed, so "Ctrl + A" fails later
    // because "Ctrl " is no modifier.
    if (is_blank(text)) {
        return failure("The shortcut is empty");
    }
    const std::vector<std::string_view> parts = split_on_plus(text);
    ShortcutCombination combination;
    // Stops before the last part, which is the key; with a single part the loop does not run.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (Status set = set_modifier(combination, parts[i], text); !set) {
            return set;
        }
    }
    const std::string_view key = parts.back();
    // Checked before canonical_key, which would reject "Ctrl+Shift" too, but with the less helpful
    // message that "Shift" is not a key.
    if (modifier_named(key)) {
        return failure("A shortcut needs a key besides its modifiers");
    }
    std::optional<std::string> canonical = canonical_key(key);
    if (!canonical) {
        return failure("\"" + std::string(key) + "\" is not a key this system can register");
    }
    combination.key = std::move(*canonical);
    return combination;
}

} // namespace zentrivo
