#pragma once

#include <X11/X.h>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zentrivo::linux_desktop {

// The Windows virtual-key code of the key whose unshifted symbol is `keysym`, or 0 for a key the
// program has no code for. Like Windows, the code follows the keyboard layout: the key that
// types "a" is VK_A wherever it sits.
std::uint32_t keysym_to_virtual_key(KeySym keysym);

// The virtual-key code the hook reports for the X keycode whose unshifted symbol is `keysym`:
// the thirty keys of the grid's alphabets by their place, as a US layout names it; every other
// key by its symbol, as `keysym_to_virtual_key` does, except that it never takes a place's name.
std::uint32_t keycode_virtual_key(unsigned keycode, KeySym keysym);

// The keysym that types a key of a shortcut text ("K", "5", ";", "Space", "F8", "ArrowUp"...).
std::optional<KeySym> shortcut_key_to_keysym(std::string_view key);

// The keys that the core consumes while the overlay captures the keyboard and that are found by
// their symbol: the navigation keys of its key table, Esc, and the modifiers that choose the
// mouse action. The grid's thirty keys are taken by place (platform/common/key_places.h).
std::span<const KeySym> overlay_capture_keysyms();

} // namespace zentrivo::linux_desktop
