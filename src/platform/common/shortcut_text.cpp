#include "platform/common/shortcut_text.h"

#include <vector>

namespace zentrivo {
namespace {

constexpr std::string_view named_keys[] = {
    "Space",  "Enter",  "Tab",         "Backspace",  "Delete",    "Insert",    "Home",
    "End",    "PageUp", "PageDown",    "ArrowUp",    "ArrowDown", "ArrowLeft", "ArrowRight",
    "Escape", "Pause",  "PrintScreen", "ScrollLock", "CapsLock",  "NumLock",   "ContextMenu"};

bool is_function_key(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') {
        return false;
    }
    int number = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    return key[1] != '0' && number >= 1 && number <= 24;
}

// One code point encoded in UTF-8, without validating beyond the lead byte's length.
bool is_single_character(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    return length == text.size();
}

std::vector<std::string_view> split_on_plus(std::string_view text) {
    // A "+" key is written as the last part after a "+" separator ("Ctrl+Shift++").
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t plus = text.find('+', start);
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

} // namespace

bool is_named_shortcut_key(std::string_view key) {
    for (std::string_view name : named_keys) {
        if (name == key) {
            return true;
        }
    }
    return is_function_key(key);
}

Result<ShortcutCombination> parse_shortcut_text(std::string_view text) {
    if (text.empty()) {
        return failure("The shortcut is empty");
    }
    const std::vector<std::string_view> parts = split_on_plus(text);
    ShortcutCombination combination;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string_view part = parts[i];
        bool* flag = part == "Ctrl"    ? &combination.ctrl
                     : part == "Alt"   ? &combination.alt
                     : part == "Shift" ? &combination.shift
                     : part == "Meta"  ? &combination.meta
                                       : nullptr;
        if (flag == nullptr) {
            return failure("\"" + std::string(part) +
                           "\" is not a modifier; use Ctrl, Alt, Shift or Meta before the key");
        }
        if (*flag) {
            return failure("The modifier " + std::string(part) + " is named twice");
        }
        *flag = true;
    }
    const std::string_view key = parts.back();
    if (key == "Ctrl" || key == "Alt" || key == "Shift" || key == "Meta") {
        return failure("A shortcut needs a key besides its modifiers");
    }
    if (is_named_shortcut_key(key)) {
        combination.key = std::string(key);
        return combination;
    }
    if (!is_single_character(key)) {
        return failure("\"" + std::string(key) + "\" is not a key this system can register");
    }
    combination.key = std::string(key);
    if (combination.key.size() == 1 && combination.key[0] >= 'a' && combination.key[0] <= 'z') {
        combination.key[0] = static_cast<char>(combination.key[0] - 'a' + 'A');
    }
    return combination;
}

} // namespace zentrivo
