#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/keyboard_layout.h"

namespace zentrivo {

// One of the thirty keys of the grid's alphabets, named by where it sits on the keyboard rather
// than by what the layout types there. `scan_code` is the key's PC scan code (set 1, not
// extended); Linux's evdev key code is the same number, and an X or GDK key code is that plus 8.
// `virtual_key` and `character` are what a US layout gives at that place: the hook and the pages
// name the key by them whatever layout the user has, so the same finger always picks the same
// cell.
struct KeyPlace {
    std::uint8_t scan_code;
    std::uint32_t virtual_key;
    char character;
};

// The thirty places in the order of the target alphabet: the top letter row from the left, then
// the home row, then the bottom row ("QWERTYUIOPASDFGHJKL;ZXCVBNM,./" on a US keyboard).
std::span<const KeyPlace, 30> alphabet_key_places();

// The labels of a US layout: the places' own characters.
KeyLabels us_key_labels();

// The US virtual-key code of the alphabet key at `scan_code`, or nothing for any other key
// (an extended scan code is never an alphabet key: 0x35 extended is the keypad's divide).
std::optional<std::uint32_t> alphabet_virtual_key_at(std::uint32_t scan_code,
                                                     bool extended = false);

// What the hook hears for a key outside the thirty places that the layout names `layout_key`:
// that code, unless it is one of the places' own codes (the Dvorak "/" sits where a US keyboard
// has "["). Such a key would pick a cell whose label is on another key, so it becomes
// `UNNAMED_VIRTUAL_KEY`, a key like any the overlay does not use.
std::uint32_t virtual_key_outside_places(std::uint32_t layout_key);

// What the hook hears for a key event that the system reports with the scan code (set 1) and the
// layout's code `layout_key`: the place's US code for the thirty places, else as
// `virtual_key_outside_places`. Scan code 0 is a key made up by a program that named only its
// code; it keeps that code.
std::uint32_t place_virtual_key(std::uint32_t scan_code, bool extended, std::uint32_t layout_key);

// The code Windows itself gives a key that has none.
inline constexpr std::uint32_t UNNAMED_VIRTUAL_KEY = 0xFF;

// Linux names keys by evdev code + 8 (X11 and GDK key codes, XKB's on Wayland).
inline constexpr std::uint32_t XKB_KEYCODE_OFFSET = 8;

} // namespace zentrivo
