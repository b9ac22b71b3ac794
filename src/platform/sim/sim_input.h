#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/keyboard_hook.h"
#include "platform/mouse_input.h"
#include "platform/sim/sim_world.h"
#include "platform/win32_model/hook_watchdog.h"
#include "platform/win32_model/reported_keys.h"
#include "platform/win32_model/send_input_events.h"

namespace zentrivo::sim {

// Turns each event into the record that Windows' SendInput would receive, records it and makes
// the world follow it: absolute moves land on the pixel the normalised coordinates denote,
// relative moves add exactly, the left button goes down and up.
class SimMouse final : public SendInputMouseSink {
public:
    explicit SimMouse(SimWorld& world) : world_(world) {}

private:
    Status submit(const SendInputMouseEvent& input) noexcept override;
    VirtualDesktop virtual_desktop() noexcept override;

    SimWorld& world_;
};

// A real hook thread fed from a queue: `deliver` hands one key event to the thread that
// installed the hook and waits for the handler's decision; `deliver_mouse` hands it one mouse
// event and waits until the handler has seen it.
//
// Like the Windows hook it watches itself: each key also reaches the program's Raw Input, and
// when the world's `hook_removed` says Windows dropped the hook, keys reach Raw Input only, so the
// same watchdog finds the hook gone and the sim installs it again at the virtual time it is due
// (`watch_until`), releasing what the old hook held and recording the re-installation.
class SimKeyboardHook final : public KeyboardHookBackend {
public:
    explicit SimKeyboardHook(SimWorld& world) : world_(world) {}

    Status install(KeyEventHandler& handler) override;
    std::string start_timed_out_text() const override;
    void pump_messages() override;
    void capture_changed(bool capturing) noexcept override;

    bool installed();
    // Empty when no hook is installed and pumping.
    std::optional<KeyDecision> deliver(KeyMessage message, std::uint32_t virtual_key);
    // False when no hook is installed and pumping.
    bool deliver_mouse(MouseMessage message);
    // True once a silent hook thread has parked for good: no report will ever come.
    bool parked();
    // Virtual time is about to reach `until_ms`: re-installations due before then happen, each at
    // its own time. On the driver's thread, like `deliver`.
    void watch_until(std::int64_t until_ms);

private:
    struct PendingKey {
        KeyMessage message;
        std::uint32_t virtual_key;
    };
    // The hook was replaced: the hook thread releases what the old one held.
    struct LostHook {};
    // A mouse event has no decision; the hook thread answers `pass` once it has handled it.
    using PendingEvent = std::variant<PendingKey, MouseMessage, LostHook>;

    std::optional<KeyDecision> hand_over(PendingEvent event);
    Milliseconds world_now();
    void renew(Milliseconds now);

    SimWorld& world_;
    std::mutex mutex_;
    std::condition_variable changed_;
    KeyEventHandler* handler_ = nullptr;
    bool pumping_ = false;
    bool parked_ = false;
    std::optional<PendingEvent> pending_;
    std::optional<KeyDecision> decision_;
    // Touched by the driver's thread, and by the hook thread only while the driver waits for it.
    HookWatchdog watchdog_;
    ReportedKeys reported_;
    unsigned renewals_ = 0;
    bool failure_shown_ = false;
};

} // namespace zentrivo::sim
