#pragma once

#include "platform/linux/x11_forward.h"
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/keyboard_hook.h"
#include "platform/linux/x11_handles.h"
#include "platform/posix/file_descriptor.h"

namespace zentrivo::linux_desktop {

// The hook's failures in the words of the system it uses; a refusal ends with the reason.
inline constexpr std::string_view XINPUT_HOOK_INSTALL_FAILED =
    "Unable to install the XInput2 keyboard hook: ";
inline constexpr std::string_view XINPUT_HOOK_START_TIMED_OUT =
    "Timed out while starting the XInput2 keyboard hook";

// The keyboard hook of X11, on the hook thread's own X connection.
//
// X has no hook that can decide per event whether a key reaches the focused window. The hook
// therefore observes and suppresses separately: XInput2 raw key events on the root window show
// every key of every keyboard without taking it from anyone (and, the same way, every button and
// wheel notch of every pointer, which the tap recogniser needs), and passive grabs take exactly the
// keys that the core consumes away from all other clients, ahead of time. The core's decision
// for each event is not needed; the grabs follow its capture state (`capture_changed`). A
// grabbed key is still reported as a raw event, so the core sees it as before.
class XInputKeyboardHook final : public KeyboardHookBackend {
public:
    XInputKeyboardHook();

    Status install(KeyEventHandler& handler) override;
    std::string start_timed_out_text() const override;
    void pump_messages() override;
    // Any thread: records the wish and wakes the hook thread, which owns the connection and
    // makes the grabs.
    void capture_changed(bool capturing) noexcept override;

private:
    void load_keyboard_mapping();
    void apply_capture();
    void grab_emergency_toggle();
    void handle_pending_events();
    void handle_raw_key(int event_type, int keycode);
    void handle_raw_button(int event_type, int button);

    DisplayPtr display_;
    int xinput_opcode_ = 0;
    KeyEventHandler* handler_ = nullptr;
    // Virtual-key code of each X keycode: by place for the grid's keys, else from the layout's
    // unshifted symbol.
    std::array<std::uint32_t, 256> virtual_keys_{};
    std::vector<KeyCode> capture_keycodes_;
    KeyCode pause_keycode_ = 0;
    posix::FileDescriptor wake_;
    std::atomic<bool> capture_wanted_{false};
    bool capture_applied_ = false;
    // The grabs are made on the hook thread; other threads wait briefly until they are in
    // place, so no key typed right after the overlay opens slips through to the application.
    std::thread::id hook_thread_;
    std::atomic<bool> installed_{false};
    std::mutex applied_mutex_;
    std::condition_variable applied_changed_;
};

} // namespace zentrivo::linux_desktop
