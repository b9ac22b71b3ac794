/*
 * Turns a keymap's layout into the text shown for each grid key. Each place goes from scan code to
 * keycode, to its unshifted keysym, to one character and at last to UTF-8. The steps from the
 * keysym on are shared with callers that have only a keysym, so both routes give the same label.
 */
#include "platform/linux/xkb_key_labels.h"

#include <optional>
#include <xkbcommon/xkbcommon.h>

#include "platform/common/key_places.h"

namespace zentrivo::linux_desktop {
namespace {

struct DeadKeyAccent {
    xkb_keysym_t keysym;
    char32_t accent;
};

// The spacing form of each accent a dead key puts on the next letter, as keycaps print it.
constexpr DeadKeyAccent dead_key_accents[] = {
    {XKB_KEY_dead_grave, U'`'},          {XKB_KEY_dead_acute, U'\u00B4'},
    {XKB_KEY_dead_circumflex, U'^'},     {XKB_KEY_dead_tilde, U'~'},
    {XKB_KEY_dead_macron, U'\u00AF'},    {XKB_KEY_dead_breve, U'\u02D8'},
    {XKB_KEY_dead_abovedot, U'\u02D9'},  {XKB_KEY_dead_diaeresis, U'\u00A8'},
    {XKB_KEY_dead_abovering, U'\u02DA'}, {XKB_KEY_dead_doubleacute, U'\u02DD'},
    {XKB_KEY_dead_caron, U'\u02C7'},     {XKB_KEY_dead_cedilla, U'\u00B8'},
    {XKB_KEY_dead_ogonek, U'\u02DB'},    {XKB_KEY_dead_iota, U'\u037A'},
    {XKB_KEY_dead_stroke, U'/'},
};

// Rejects 0, which libxkbcommon returns for a keysym without a character, as well as space,
// control codes, the no-break space (0xA0) and surrogates.
bool printable(char32_t code) {
    return code > 0x20 && code != 0x7F && !(code >= 0x80 && code <= 0xA0) && code <= 0x10FFFF &&
           !(code >= 0xD800 && code <= 0xDFFF);
}

// Expects a code that `printable` accepted, as it does no range check itself. U+00B4 takes the
// two-byte branch: 0xC0 | 2 and 0x80 | 0x34 give the bytes C2 B4.
std::string utf8(char32_t code) {
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

std::optional<char32_t> printed_character(xkb_keysym_t keysym) {
    // Dead keys come first because their keysyms have no character of their own and would be
    // dropped below.
    for (const DeadKeyAccent& entry : dead_key_accents) {
        if (entry.keysym == keysym) {
            return entry.accent;
        }
    }
    // Capitals are made on the keysym, before conversion: the keysym for "a" becomes that for "A",
    // then U+0041.
    const char32_t code = xkb_keysym_to_utf32(xkb_keysym_to_upper(keysym));
    if (!printable(code)) {
        return std::nullopt;
    }
    return code;
}

// The first symbol of the key's first level; a key with fewer layouts than the keymap wraps
// into its own range, as XKB does when it types.
std::optional<xkb_keysym_t> unshifted_keysym(xkb_keymap* keymap, xkb_keycode_t keycode,
                                             std::uint32_t layout) {
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    // Also keeps the modulo below from dividing by zero. With two layouts on the key, layout 2
    // wraps to 0 and layout 3 to 1.
    if (layouts == 0) {
        return std::nullopt;
    }
    const xkb_keysym_t* keysyms = nullptr;
    const int count =
        xkb_keymap_key_get_syms_by_level(keymap, keycode, layout % layouts, 0, &keysyms);
    if (count < 1) {
        return std::nullopt;
    }
    // The array belongs to the keymap and must not be freed; the symbol is returned by value.
    return keysyms[0];
}

} // namespace

KeyLabels xkb_key_labels(xkb_keymap* keymap, std::uint32_t layout) {
    // Starting from the US labels means that a place skipped below already holds its fallback.
    // Labels and places share one index, so their order must match.
    KeyLabels labels = us_key_labels();
    const auto places = alphabet_key_places();
    for (std::size_t index = 0; index < places.size(); ++index) {
        const xkb_keycode_t keycode = places[index].scan_code + XKB_KEYCODE_OFFSET;
        const std::optional<xkb_keysym_t> keysym = unshifted_keysym(keymap, keycode, layout);
        if (!keysym) {
            continue;
        }
        if (std::optional<std::string> label = keysym_label(*keysym)) {
            labels[index] = std::move(*label);
        }
    }
    return labels;
}

std::optional<std::string> keysym_label(std::uint32_t keysym) {
    const std::optional<char32_t> printed = printed_character(keysym);
    if (!printed) {
        return std::nullopt;
    }
    return utf8(*printed);
}

} // namespace zentrivo::linux_desktop
