/*
 * Translates key identities in two directions: from X keysyms and keycodes to Windows virtual-key
 * codes, and from the key part of a shortcut text to a keysym. Contiguous runs such as letters,
 * digits and function keys are computed by offset, and the constant tables cover the rest. For a
 * keycode, the key's place is asked first and its symbol is the fallback. The functions keep no
 * state between calls, and an unknown key comes back as 0 or nullopt rather than as an error.
 */
#include "platform/linux/x11_key_mapping.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <string>

#include "platform/common/key_places.h"

namespace zentrivo::linux_desktop {
namespace {

struct KeysymCode {
    KeySym keysym;
    std::uint32_t virtual_key;
};

// Several keysyms may share one code, since X names some keys by what they currently produce. The
// keypad's 7, for example, is XK_KP_Home (0x67 here) without Num Lock and XK_KP_7 with it, which
// the offset rule turns into 0x60 + 7 = 0x67 as well. A change to either form must keep the pair
// equal.
constexpr KeysymCode named_keys[] = {
    {XK_BackSpace, 0x08},    {XK_Tab, 0x09},
    {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},     {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14},    {XK_Escape, 0x1B},
    {XK_space, 0x20},        {XK_Prior, 0x21},
    {XK_Next, 0x22},         {XK_End, 0x23},
    {XK_Home, 0x24},         {XK_Left, 0x25},
    {XK_Up, 0x26},           {XK_Right, 0x27},
    {XK_Down, 0x28},         {XK_Print, 0x2C},
    {XK_Insert, 0x2D},       {XK_Delete, 0x2E},
    {XK_Super_L, 0x5B},      {XK_Super_R, 0x5C},
    {XK_Menu, 0x5D},         {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},       {XK_KP_Separator, 0x6C},
    {XK_KP_Subtract, 0x6D},  {XK_KP_Decimal, 0x6E},
    {XK_KP_Divide, 0x6F},    {XK_Num_Lock, 0x90},
    {XK_Scroll_Lock, 0x91},  {XK_Shift_L, 0xA0},
    {XK_Shift_R, 0xA1},      {XK_Control_L, 0xA2},
    {XK_Control_R, 0xA3},    {XK_Alt_L, 0xA4},
    {XK_Meta_L, 0xA4},       {XK_Alt_R, 0xA5},
    {XK_Meta_R, 0xA5},       {XK_ISO_Level3_Shift, 0xA5},
    {XK_semicolon, 0xBA},    {XK_equal, 0xBB},
    {XK_comma, 0xBC},        {XK_minus, 0xBD},
    {XK_period, 0xBE},       {XK_slash, 0xBF},
    {XK_grave, 0xC0},        {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},    {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},   {XK_less, 0xE2},
    {XK_KP_Insert, 0x60},    {XK_KP_End, 0x61},
    {XK_KP_Down, 0x62},      {XK_KP_Next, 0x63},
    {XK_KP_Left, 0x64},      {XK_KP_Begin, 0x65},
    {XK_KP_Right, 0x66},     {XK_KP_Home, 0x67},
    {XK_KP_Up, 0x68},        {XK_KP_Prior, 0x69},
    {XK_KP_Delete, 0x6E},
};

struct ShortcutName {
    std::string_view name;
    KeySym keysym;
};

// Names are compared exactly, including case, and before the other readings of a key text are
// tried. "F1" to "F24" and single characters need no entry.
constexpr ShortcutName shortcut_names[] = {
    {"Space", XK_space},
    {"Enter", XK_Return},
    {"Tab", XK_Tab},
    {"Backspace", XK_BackSpace},
    {"Delete", XK_Delete},
    {"Insert", XK_Insert},
    {"Home", XK_Home},
    {"End", XK_End},
    {"PageUp", XK_Prior},
    {"PageDown", XK_Next},
    {"ArrowUp", XK_Up},
    {"ArrowDown", XK_Down},
    {"ArrowLeft", XK_Left},
    {"ArrowRight", XK_Right},
    {"Escape", XK_Escape},
    {"Pause", XK_Pause},
    {"PrintScreen", XK_Print},
    {"ScrollLock", XK_Scroll_Lock},
    {"CapsLock", XK_Caps_Lock},
    {"NumLock", XK_Num_Lock},
    {"ContextMenu", XK_Menu},
    {"Numpad0", XK_KP_0},
    {"Numpad1", XK_KP_1},
    {"Numpad2", XK_KP_2},
    {"Numpad3", XK_KP_3},
    {"Numpad4", XK_KP_4},
    {"Numpad5", XK_KP_5},
    {"Numpad6", XK_KP_6},
    {"Numpad7", XK_KP_7},
    {"Numpad8", XK_KP_8},
    {"Numpad9", XK_KP_9},
    {"NumpadAdd", XK_KP_Add},
    {"NumpadSubtract", XK_KP_Subtract},
    {"NumpadMultiply", XK_KP_Multiply},
};

constexpr KeySym capture_keysyms[] = {
    XK_space,   XK_Left,      XK_Right,     XK_BackSpace, XK_Escape, XK_Shift_L,
    XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L,     XK_Alt_R,
};

// Decodes one UTF-8 code point that fills the whole text.
std::optional<char32_t> single_code_point(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte alone gives the sequence length, which must then equal the size of the text.
    // "Up" starts with an ASCII byte, so its length is 1 against a size of 2 and it is refused.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length != text.size()) {
        return std::nullopt;
    }
    // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For "é" (C3 A9), 0xC3 & 0x1F is 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return code;
}

} // namespace

// Both letter cases fold to one code: XK_c and XK_C each give 0x41 + 2 = 0x43. The offsets work
// because each range is contiguous in the keysym numbering and in the virtual-key numbering.
std::uint32_t keysym_to_virtual_key(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<std::uint32_t>(0x41 + (keysym - XK_a));
    }
    if (keysym >= XK_A && keysym <= XK_Z) {
        return static_cast<std::uint32_t>(0x41 + (keysym - XK_A));
    }
    if (keysym >= XK_0 && keysym <= XK_9) {
        return static_cast<std::uint32_t>(0x30 + (keysym - XK_0));
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return static_cast<std::uint32_t>(0x60 + (keysym - XK_KP_0));
    }
    // F1 to F24 become 0x70 to 0x87; F5 is 0x70 + 4 = 0x74.
    if (keysym >= XK_F1 && keysym <= XK_F24) {
        return static_cast<std::uint32_t>(0x70 + (keysym - XK_F1));
    }
    for (const KeysymCode& entry : named_keys) {
        if (entry.keysym == keysym) {
            return entry.virtual_key;
        }
    }
    return 0;
}

std::uint32_t keycode_virtual_key(unsigned keycode, KeySym keysym) {
    // The guard keeps the unsigned subtraction below from wrapping around for a keycode smaller
    // than the offset.
    if (keycode >= XKB_KEYCODE_OFFSET) {
        if (const auto place = alphabet_virtual_key_at(keycode - XKB_KEYCODE_OFFSET)) {
            return *place;
        }
    }
    // Reached for keys outside the place table. The symbol's code still goes through
    // virtual_key_outside_places, so that a key elsewhere is not mistaken for one of the placed
    // keys.
    return virtual_key_outside_places(keysym_to_virtual_key(keysym));
}

std::optional<KeySym> shortcut_key_to_keysym(std::string_view key) {
    for (const ShortcutName& entry : shortcut_names) {
        if (entry.name == key) {
            return entry.keysym;
        }
    }
    // The size limit leaves one or two digits after the F, so stoi can neither overflow nor throw.
    // "F12" gives XK_F1 + 11. A lone "F" is too short and is read below as a letter, while "F0"
    // and "F25" miss the range and are then refused for being longer than one character.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' &&
        key.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        const int number = std::stoi(std::string(key.substr(1)));
        if (number >= 1 && number <= 24) {
            return XK_F1 + static_cast<KeySym>(number - 1);
        }
    }
    // What remains must be one printable character. "K" becomes the keysym of "k", ";" stays 0x3B,
    // and "€" (U+20AC) becomes 0x010020AC. Longer unknown names and ASCII control characters give
    // nullopt.
    const std::optional<char32_t> code = single_code_point(key);
    if (!code || *code < 0x20 || *code == 0x7F) {
        return std::nullopt;
    }
    if (*code >= 'A' && *code <= 'Z') {
        // The key, not the shifted symbol: X names letters by their small form.
        return static_cast<KeySym>(*code - 'A' + 'a');
    }
    // Latin-1 keysyms are the code points themselves; the rest of Unicode has its own range.
    return *code <= 0xFF ? static_cast<KeySym>(*code) : static_cast<KeySym>(0x01000000 | *code);
}

// The span refers to a constant array with static storage, so callers may keep it for as long as
// the program runs.
std::span<const KeySym> overlay_capture_keysyms() {
    return capture_keysyms;
}

} // namespace zentrivo::linux_desktop
