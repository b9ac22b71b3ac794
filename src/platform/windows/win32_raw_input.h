#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/keyboard_hook.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

// The mouse events that one raw mouse report carries, in a fixed array: the hook thread
// allocates nothing per event.
struct RawMouseMessages {
    std::array<MouseMessage, 12> messages{};
    std::size_t count = 0;
};

// The button transitions and wheel turns of a report's RAWMOUSE::usButtonFlags, presses before
// releases. A report of pure motion carries none.
RawMouseMessages raw_mouse_messages(unsigned short button_flags) noexcept;

// Whether a raw keyboard report is a key event the low-level hook is called for too. Keyboards
// send some fake keys (virtual key 0xFF, such as the shift a driver adds around a NumLock-affected
// key) that no hook ever sees.
bool is_hooked_key_report(const RAWKEYBOARD& keyboard) noexcept;

// What the hook thread's window hands on.
class RawInputListener {
public:
    virtual ~RawInputListener() = default;
    virtual void raw_mouse_event(MouseMessage message) noexcept = 0;
    // A key went down or up, system-wide.
    virtual void raw_key_reported() noexcept = 0;
    // Any other message of the window (timers, power and session notifications); none leaves it
    // to DefWindowProcW.
    virtual std::optional<LRESULT> window_message(UINT message, WPARAM wparam,
                                                  LPARAM lparam) noexcept = 0;
};

// The hook thread's message-only window, registered for every mouse's buttons and wheels and every
// keyboard's keys through Raw Input with RIDEV_INPUTSINK.
//
// Raw Input only observes: Windows posts each report to the window and moves the pointer without
// waiting for it. A low-level mouse hook would be called for every motion too, and the pointer
// of the whole desktop would wait for the hook thread each time; while that thread is busy (it
// may wait for the main thread), the pointer would stall. The reports are posted, though, while
// the keyboard hook is called directly, so a key can reach the hook thread before a click made
// just before it; `deliver_queued` reads those reports first. The keyboard's reports are what
// tells a removed keyboard hook from a quiet keyboard: no hook time-out can remove them.
class RawInputWindow {
public:
    RawInputWindow() = default;
    RawInputWindow(const RawInputWindow&) = delete;
    RawInputWindow& operator=(const RawInputWindow&) = delete;
    ~RawInputWindow();

    // On the hook thread: creates the window. False when Windows refuses.
    bool create(RawInputListener& listener);
    // Registers the window for the mouse and keyboard reports; false when Windows refuses (the
    // hook then works without them).
    bool register_devices();
    // On the hook thread, before each key event: hands the listener the reports still queued.
    void deliver_queued() noexcept;

    HWND handle() const noexcept { return window_.get(); }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void deliver(const RAWINPUT& input) noexcept;

    RawInputListener* listener_ = nullptr;
    UniqueWindow window_;
    bool registered_ = false;
};

} // namespace zentrivo::windows
