#pragma once

#include <string_view>

namespace zentrivo {

// Everything the key processing does outside its own state. The program's implementation
// reaches the window shell, the overlay and the drag guard; tests record the calls, and the
// benchmark does nothing. Every call is made on the hook thread and must not throw.
class HookActions {
public:
    virtual ~HookActions() = default;
    // Broadcasts `overlay-key` with this JSON payload.
    virtual void emit_overlay_key(std::string_view payload_json) noexcept = 0;
    // Backspace while the overlay is hidden: `overlay-control` "back" to a visible overlay.
    virtual void send_back() noexcept = 0;
    // Esc: end a drag, stop capturing and hide the overlay on the main thread.
    virtual void cancel_overlay() noexcept = 0;
    // A recognised Left Shift tap: show the overlay on the main thread.
    virtual void activate_overlay() noexcept = 0;
    // The emergency toggle has just switched activation off: end a drag and hide the overlay.
    virtual void emergency_switched_off() noexcept = 0;
};

} // namespace zentrivo
