#pragma once

#include <cstdint>

namespace zentrivo {

// What the keyboard hook asks the main thread to do. A plain value, so a request crosses threads
// in a fixed-size record without allocating; the program maps each one to its action on the
// main thread.
enum class HookRequest : std::uint8_t {
    // A recognised activation tap: open the overlay.
    show_overlay,
    // Esc or the emergency switch-off: close the overlay.
    hide_overlay,
    // Backspace: one step back, but only in a visible overlay.
    send_back,
};

} // namespace zentrivo
