#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard_hook.h"

namespace zentrivo::linux_desktop {

// The code the hook is given for a key that has no Windows virtual-key code of its own (a media
// or vendor key). Windows reports such keys as 0xFF too. It is still a key: its press spoils a
// pending Left Shift tap like any other.
inline constexpr std::uint32_t OTHER_KEY_VIRTUAL_KEY = 0xFF;

// The Windows virtual-key code the core uses for the key with this evdev code (the Linux kernel's
// KEY_* number). The thirty keys of the grid's alphabets are named by their place, whatever the
// layout types there (evdev codes are PC scan codes for them); the others by their function
// (Shift, Ctrl, Alt, Esc, Backspace, Pause, the arrows, digits, F-keys...). Any other key is
// OTHER_KEY_VIRTUAL_KEY: never 0, so no key goes unnoticed.
std::uint32_t evdev_key_virtual_key(std::uint32_t evdev_code);

// What an EV_KEY code of the button range (BTN_*) is to the hook: a mouse, touchpad, pen or
// gamepad button, reported as a button press or release; nothing for the tool-presence codes
// (BTN_TOOL_*), which say what touches a pad rather than that anything was pressed. A finger
// landing on a touchpad (BTN_TOUCH) counts as a press: that is how a tap-to-click begins.
// Nothing, too, for a code that is a key rather than a button.
std::optional<MouseMessage> evdev_button_message(std::uint32_t evdev_code, bool pressed);

// Whether an EV_KEY code is a button (BTN_*) rather than a key (KEY_*).
bool is_evdev_button(std::uint32_t evdev_code);

} // namespace zentrivo::linux_desktop
