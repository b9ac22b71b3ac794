/*
 * Turns the text of a shortcut into the modifier flags and virtual-key code that make up a HotKey.
 * The shared parser splits the text first, and its verdict on the key picks one of two lookups: a
 * fixed table plus arithmetic for named keys, or the keyboard layout for a single character.
 * Because punctuation goes through the layout, the same text can give another code after a layout
 * change. Nothing is registered here.
 */
#include "platform/windows/win32_hot_key.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include <windows.h>

#include "platform/common/shortcut_text.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {
namespace {

// The virtual keys of the parser's key names; F1 to F24 are counted from VK_F1.
constexpr std::array<std::pair<std::string_view, unsigned>, 34> named_keys{{
    {"Space", VK_SPACE},
    {"Enter", VK_RETURN},
    {"Tab", VK_TAB},
    {"Backspace", VK_BACK},
    {"Delete", VK_DELETE},
    {"Insert", VK_INSERT},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"ArrowUp", VK_UP},
    {"ArrowDown", VK_DOWN},
    {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT},
    {"Escape", VK_ESCAPE},
    {"Pause", VK_PAUSE},
    {"PrintScreen", VK_SNAPSHOT},
    {"ScrollLock", VK_SCROLL},
    {"CapsLock", VK_CAPITAL},
    {"NumLock", VK_NUMLOCK},
    {"ContextMenu", VK_APPS},
    {"Numpad0", VK_NUMPAD0},
    {"Numpad1", VK_NUMPAD1},
    {"Numpad2", VK_NUMPAD2},
    {"Numpad3", VK_NUMPAD3},
    {"Numpad4", VK_NUMPAD4},
    {"Numpad5", VK_NUMPAD5},
    {"Numpad6", VK_NUMPAD6},
    {"Numpad7", VK_NUMPAD7},
    {"Numpad8", VK_NUMPAD8},
    {"Numpad9", VK_NUMPAD9},
    {"NumpadAdd", VK_ADD},
    {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadMultiply", VK_MULTIPLY},
}};

std::optional<unsigned> named_virtual_key(std::string_view key) {
    for (const auto& [name, code] : named_keys) {
        if (name == key) {
            return code;
        }
    }
    // Function keys have consecutive codes, so "F5" gives VK_F1 + 4. std::stoi throws on a tail
    // that is not a number, so this relies on the parser's check.
    if (key.size() >= 2 && key[0] == 'F') {
        // The parser only lets "F1" to "F24" through.
        return VK_F1 + static_cast<unsigned>(std::stoi(std::string(key.substr(1))) - 1);
    }
    return std::nullopt;
}

std::optional<unsigned> character_virtual_key(std::string_view key) {
    const std::wstring wide = to_utf16(key);
    // VkKeyScanW takes one UTF-16 unit, so empty text and characters that need a surrogate pair
    // are turned away, as is the replacement character U+FFFD.
    if (wide.size() != 1 || wide[0] == 0xFFFD) {
        return std::nullopt;
    }
    const wchar_t character = wide[0];
    // For these characters the virtual-key code equals the character code, so the layout is not
    // asked.
    if ((character >= L'A' && character <= L'Z') || (character >= L'0' && character <= L'9')) {
        return static_cast<unsigned>(character);
    }
    // Punctuation depends on the keyboard layout: ask the system which key types it. The shift
    // state it would need is ignored; the modifiers are the ones the text names.
    const SHORT scan = VkKeyScanW(character);
    if (scan == -1 || LOBYTE(scan) == 0xFF) {
        return std::nullopt;
    }
    // On a US layout "?" scans as 0x01BF, Shift plus key 0xBF, and only 0xBF is returned.
    return LOBYTE(scan);
}

} // namespace

Result<HotKey> hot_key_from_text(std::string_view text) {
    const Result<ShortcutCombination> combination = parse_shortcut_text(text);
    if (!combination) {
        return combination.status();
    }
    const std::string& key = combination->key;
    std::optional<unsigned> virtual_key =
        is_named_shortcut_key(key) ? named_virtual_key(key) : character_virtual_key(key);
    if (!virtual_key) {
        return failure("No key of this keyboard types \"" + key + "\"");
    }
    // Ctrl and Shift together give 0x0002 | 0x0004 = 0x0006; with no modifier named the flags are
    // 0.
    return HotKey{(combination->ctrl ? static_cast<unsigned>(MOD_CONTROL) : 0u) |
                      (combination->alt ? static_cast<unsigned>(MOD_ALT) : 0u) |
                      (combination->shift ? static_cast<unsigned>(MOD_SHIFT) : 0u) |
                      (combination->meta ? static_cast<unsigned>(MOD_WIN) : 0u),
                  *virtual_key};
}

} // namespace zentrivo::windows
