#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"

namespace zentrivo {

// The class of one low-level key event as the backend reports it: a key going down (an
// auto-repeat is a press too), a key coming up, or a message the system sends that is neither.
enum class KeyMessage { press, release, other };

enum class KeyDecision { pass, consume };

// A physical mouse event that the hook observes beside the keys: a button going down or up, or
// one turn of either wheel. The hook never decides over mouse input (every mouse event reaches
// the applications as it is), and pointer motion is not reported at all.
enum class MouseMessage { button_press, button_release, wheel_turn };

// The core's key processing, called by the backend on the hook thread for every key event of
// the desktop, with the Windows virtual-key code of the key, and for every mouse button and wheel
// event.
class KeyEventHandler {
public:
    virtual ~KeyEventHandler() = default;
    virtual KeyDecision on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept = 0;
    // Called on the hook thread too, in the order the mouse and key events happened.
    virtual void on_mouse_event(MouseMessage message) noexcept = 0;
    // Some of the desktop's input events were lost: a device went away while keys were held on
    // it, or the system dropped events because the reader fell behind. The releases the backend
    // reports next are made up for the keys it believed held, not typed by the user, so nothing
    // in progress (a pending Left Shift tap) may complete through them.
    virtual void on_input_lost() noexcept = 0;
};

// The system side of the keyboard hook. Both calls run on the dedicated hook thread.
class KeyboardHookBackend {
public:
    virtual ~KeyboardHookBackend() = default;
    // Installs the system-wide hook feeding `handler`. A refusal says why in the platform's own
    // words: the hook is a different service on each system, and so are its failures.
    virtual Status install(KeyEventHandler& handler) = 0;
    // What the starter reports when the hook thread gave no answer in time, worded likewise.
    virtual std::string start_timed_out_text() const = 0;
    // Waits for messages so that the system can call the hook; returns only if the loop ends.
    virtual void pump_messages() = 0;
    // Called from any thread whenever the overlay starts or stops capturing keys. A backend that
    // can only suppress keys by grabbing them ahead of time (X11) grabs or releases the overlay's
    // keys here; a backend that decides per event ignores it.
    virtual void capture_changed(bool capturing) noexcept = 0;
};

} // namespace zentrivo
