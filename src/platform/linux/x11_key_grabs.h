#pragma once

#include "platform/linux/x11_forward.h"
#include <array>
#include <cstdint>

namespace zentrivo::linux_desktop {

// Passive key grabs on the root window, made through XCB's checked requests so that a refusal
// comes back as a value instead of reaching Xlib's process-wide error handler (whose default
// ends the process).

inline constexpr int X_BAD_ACCESS = 10;

// Caps Lock and Num Lock change the modifier state; a grab must fire whatever they are.
std::array<unsigned, 4> lock_variants(unsigned modifiers);

// Grabs the key with each lock variant of `modifiers`; on any refusal the variants already
// grabbed are released. Answers 0 or the X error code (X_BAD_ACCESS: another client holds it).
int grab_key_with_lock_variants(Display* display, KeyCode keycode, unsigned modifiers);
void ungrab_key_with_lock_variants(Display* display, KeyCode keycode, unsigned modifiers);

// Grabs the key whatever modifiers are held. When another client already holds one combination
// of it, every other combination is grabbed one by one. Answers false when none could be.
bool grab_key_any_modifier(Display* display, KeyCode keycode);
void ungrab_key_any_modifier(Display* display, KeyCode keycode);

} // namespace zentrivo::linux_desktop
