#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/keyboard_layout.h"

struct xkb_keymap;

namespace zentrivo::linux_desktop {

// What layout (XKB group) `layout` of `keymap` prints at each of the thirty places, unshifted and
// as a keycap shows it (letters in capitals). A dead key shows the accent it puts on the next
// letter; a place where the layout prints nothing keeps the US character. X11 reads the keymap
// from the server, Wayland receives it from the compositor: both ask here.
KeyLabels xkb_key_labels(xkb_keymap* keymap, std::uint32_t layout);

// What a key whose unshifted level is `keysym` shows on the grid (UTF-8), as above; nothing for a
// symbol that prints nothing. For keymaps that are only reachable through GDK (Wayland).
std::optional<std::string> keysym_label(std::uint32_t keysym);

} // namespace zentrivo::linux_desktop
