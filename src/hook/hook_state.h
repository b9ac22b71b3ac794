#pragma once

#include <optional>

#include "hook/held_keys.h"
#include "platform/clock.h"

namespace zentrivo {

// What the key processing remembers between events. Only the hook thread touches it, one event
// at a time, so it needs no lock. It holds which keys are down, never what was typed.
struct HookState {
    HeldKeys pressed_keys;
    bool ctrl_down = false;
    bool alt_down = false;
    bool shift_down = false;
    // The emergency toggle fired on the current press of Pause.
    bool pause_latched = false;
    // Esc or Backspace is held and its press was handled while the overlay was hidden.
    bool escape_down = false;
    bool backspace_down = false;
    // The pending Left Shift press of the tap recogniser and whether another key, a mouse button
    // or a wheel turn spoiled it.
    std::optional<Milliseconds> left_shift_pressed_at;
    bool left_shift_spoiled = false;
};

} // namespace zentrivo
