/*
 * Shortcut text becomes the modifier flags and key code of a HotKey. parse_shortcut splits the
 * text at plus signs, takes every part but the last as a modifier, and resolves the last through
 * named_key and then character_key. The first part that cannot be resolved ends the parse with a
 * failure. The parts are views into the caller's text, and nothing is kept between calls.
 */
#include "platform/windows/shortcut_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "platform/windows/text_encoding.h"

namespace zentrivo::windows {
namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::optional<unsigned> modifier_flag(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, unsigned>, 7> modifiers{{
        {"ctrl", MOD_CONTROL},
        {"control", MOD_CONTROL},
        {"alt", MOD_ALT},
        {"shift", MOD_SHIFT},
        {"meta", MOD_WIN},
        {"super", MOD_WIN},
        {"win", MOD_WIN},
    }};
    // The match is exact apart from case, with no trimming: "Ctrl + K" fails because "Ctrl " keeps
    // its space.
    const std::string key = lower(name);
    for (const auto& [modifier, flag] : modifiers) {
        if (key == modifier) {
            return flag;
        }
    }
    return std::nullopt;
}

// Key names as web pages report them (KeyboardEvent.key), plus a few common short forms.
std::optional<unsigned> named_key(std::string_view name) {
    // The length must equal the number of rows: too small does not compile, too large adds blank
    // rows with code 0. "plus" and "minus" give fixed codes, while the characters themselves go
    // through character_key and the keyboard layout.
    static constexpr std::array<std::pair<std::string_view, unsigned>, 44> keys{{
        {"space", VK_SPACE},
        {"enter", VK_RETURN},
        {"return", VK_RETURN},
        {"tab", VK_TAB},
        {"escape", VK_ESCAPE},
        {"esc", VK_ESCAPE},
        {"backspace", VK_BACK},
        {"delete", VK_DELETE},
        {"del", VK_DELETE},
        {"insert", VK_INSERT},
        {"ins", VK_INSERT},
        {"home", VK_HOME},
        {"end", VK_END},
        {"pageup", VK_PRIOR},
        {"pagedown", VK_NEXT},
        {"arrowup", VK_UP},
        {"arrowdown", VK_DOWN},
        {"arrowleft", VK_LEFT},
        {"arrowright", VK_RIGHT},
        {"up", VK_UP},
        {"down", VK_DOWN},
        {"left", VK_LEFT},
        {"right", VK_RIGHT},
        {"pause", VK_PAUSE},
        {"printscreen", VK_SNAPSHOT},
        {"contextmenu", VK_APPS},
        {"capslock", VK_CAPITAL},
        {"numlock", VK_NUMLOCK},
        {"scrolllock", VK_SCROLL},
        {"plus", VK_OEM_PLUS},
        {"minus", VK_OEM_MINUS},
        {"numpad0", VK_NUMPAD0},
        {"numpad1", VK_NUMPAD1},
        {"numpad2", VK_NUMPAD2},
        {"numpad3", VK_NUMPAD3},
        {"numpad4", VK_NUMPAD4},
        {"numpad5", VK_NUMPAD5},
        {"numpad6", VK_NUMPAD6},
        {"numpad7", VK_NUMPAD7},
        {"numpad8", VK_NUMPAD8},
        {"numpad9", VK_NUMPAD9},
        {"numpadadd", VK_ADD},
        {"numpadsubtract", VK_SUBTRACT},
        {"numpadmultiply", VK_MULTIPLY},
    }};
    const std::string key = lower(name);
    for (const auto& [known, code] : keys) {
        if (key == known) {
            return code;
        }
    }
    // At most two digits reach std::stoi, so it cannot overflow. "f12" gives VK_F1 + 11; "f0" and
    // "f25" fall out of the range check and end as unknown keys.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f' &&
        std::all_of(key.begin() + 1, key.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int number = std::stoi(key.substr(1));
        if (number >= 1 && number <= 24) {
            return VK_F1 + static_cast<unsigned>(number - 1);
        }
    }
    return std::nullopt;
}

std::optional<unsigned> character_key(std::string_view text) {
    const std::wstring wide = to_utf16(text);
    // Exactly one UTF-16 unit is accepted, so a character that needs a surrogate pair is refused,
    // as is the replacement character U+FFFD.
    if (wide.size() != 1 || wide[0] == 0xFFFD) {
        return std::nullopt;
    }
    const wchar_t character = wide[0];
    // Virtual-key codes of letters and digits equal their uppercase ASCII codes, so "k" becomes
    // 0x4B without asking the layout.
    if (character >= L'a' && character <= L'z') {
        return static_cast<unsigned>(character - L'a' + L'A');
    }
    if ((character >= L'A' && character <= L'Z') || (character >= L'0' && character <= L'9')) {
        return static_cast<unsigned>(character);
    }
    // Punctuation depends on the keyboard layout: ask the system which key types it. The shift
    // state it would need is ignored; the modifiers are the ones the text names.
    const SHORT scan = VkKeyScanW(character);
    if (scan == -1 || LOBYTE(scan) == 0xFF) {
        return std::nullopt;
    }
    // The low byte is the key and the high byte the shift state. On a US layout "?" therefore
    // gives the same key as "/".
    return LOBYTE(scan);
}

std::vector<std::string_view> split_on_plus(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The index runs one past the end so that the last part is stored too. The result is never
    // empty, which parse_shortcut relies on when it takes parts.back().
    for (std::size_t index = 0; index <= text.size(); ++index) {
        if (index == text.size() || text[index] == '+') {
            parts.push_back(text.substr(start, index - start));
            start = index + 1;
        }
    }
    // "Ctrl++" names the plus key: the split leaves two empty parts at the end.
    if (parts.size() >= 3 && parts.back().empty() && parts[parts.size() - 2].empty()) {
        // "Ctrl", "", "" becomes "Ctrl", "+". A lone "+" gives just two empty parts, is not
        // merged, and fails later as an empty part.
        parts.pop_back();
        parts.back() = "+";
    }
    return parts;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

Result<HotKey> parse_shortcut(std::string_view text) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        return failure("Shortcut cannot be empty");
    }
    const std::vector<std::string_view> parts = split_on_plus(text);
    HotKey hot_key;
    // Comparing index + 1 stops before the key. Text with a single part skips the loop and leaves
    // the modifiers at 0.
    for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
        const auto flag = modifier_flag(parts[index]);
        if (!flag) {
            return failure(parts[index].empty() ? "Shortcut " + quoted(text) + " has an empty part"
                                                : "Unknown modifier " + quoted(parts[index]) +
                                                      " in shortcut " + quoted(text));
        }
        // Flags are combined with OR, so a repeated modifier such as "Ctrl+Control+K" changes
        // nothing.
        hot_key.modifiers |= *flag;
    }
    const std::string_view key = parts.back();
    if (key.empty()) {
        return failure("Shortcut " + quoted(text) + " has no key after its modifiers");
    }
    // Checked before the key lookups so that "Ctrl+Shift" gets this message instead of one about
    // an unknown key.
    if (modifier_flag(key)) {
        return failure("Shortcut " + quoted(text) + " needs a key besides its modifiers");
    }
    auto virtual_key = named_key(key);
    if (!virtual_key) {
        virtual_key = character_key(key);
    }
    if (!virtual_key) {
        return failure("Unknown key " + quoted(key) + " in shortcut " + quoted(text));
    }
    hot_key.virtual_key = *virtual_key;
    return hot_key;
}

} // namespace zentrivo::windows
