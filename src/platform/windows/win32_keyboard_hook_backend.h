#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/keyboard_hook.h"
#include "platform/win32_model/hook_renewal.h"
#include "platform/win32_model/hook_watchdog.h"
#include "platform/win32_model/reported_keys.h"
#include "platform/windows/win32_raw_input.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

// The time the hook procedure took for each of the last key events, in nanoseconds, oldest
// first once full: a fixed ring, written without a lock or an allocation.
struct HookProcedureTimes {
    static constexpr std::size_t CAPACITY = 4096;
    std::array<std::uint32_t, CAPACITY> nanoseconds{};
    std::size_t recorded = 0;
    std::uint32_t slowest = 0;

    void record(std::uint32_t duration) noexcept;
};

// The low-level keyboard hook (WH_KEYBOARD_LL), with the mouse's buttons and wheel and a watch over
// the hook from Raw Input beside it. Windows calls the hook procedure on the thread that installed
// it, and only while that thread waits for messages, so `install` and `pump_messages` must run on
// the same dedicated thread. One backend serves one hook thread.
//
// Windows removes a low-level hook whose procedure does not return within LowLevelHooksTimeout,
// and tells nobody. Raw Input keeps reporting the keys, so when it reports keys the hook was not
// called for (`HookWatchdog`), the hook is installed again on this thread: the old one is removed
// first, so there is never more than one; the keys it had reported held are released in the
// handler's view, and one line goes to the debugger's output. The hook is installed again on
// resume from sleep and on session unlock too.
class Win32KeyboardHookBackend final : public KeyboardHookBackend, private RawInputListener {
public:
    // Where the hook thread's diagnostic lines go; the debugger's output by default.
    using DiagnosticSink = std::function<void(std::string_view line)>;
    // Called on the hook thread when installing the hook again failed, with the text the start
    // shows for the same failure; at most once until an installation succeeds again.
    using FailureNotice = std::function<void(const std::string& text)>;

    explicit Win32KeyboardHookBackend(DiagnosticSink diagnostics = {},
                                      FailureNotice on_renewal_failed = {});
    ~Win32KeyboardHookBackend() override;

    Status install(KeyEventHandler& handler) override;
    std::string start_timed_out_text() const override;
    // Returns when the thread receives WM_QUIT (GetMessageW answers 0).
    void pump_messages() override;
    // Every event is decided as it happens, so there is nothing to grab ahead of time.
    void capture_changed(bool) noexcept override {}

    // What the hook thread's own tests and measurements read, on the hook thread.
    HHOOK hook_handle() const noexcept { return hook_.get(); }
    HWND window_handle() const noexcept { return window_.handle(); }
    unsigned renewals() const noexcept { return renewals_; }
    const HookProcedureTimes& procedure_times() const noexcept { return times_; }

    // The hook procedure's work for one key event, after the conversion of the Windows record.
    KeyDecision hook_called(KeyMessage message, std::uint32_t virtual_key) noexcept;
    void record_procedure_time(std::uint32_t nanoseconds) noexcept { times_.record(nanoseconds); }

private:
    void raw_mouse_event(MouseMessage message) noexcept override;
    void raw_key_reported() noexcept override;
    std::optional<LRESULT> window_message(UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept override;

    bool set_hook() noexcept;
    void renew(HookRenewalReason reason) noexcept;
    void schedule_check() noexcept;
    void watch_power_and_session() noexcept;
    void write_diagnostic(std::string_view line) noexcept;

    DiagnosticSink diagnostics_;
    FailureNotice on_renewal_failed_;
    KeyEventHandler* handler_ = nullptr;
    UniqueHook hook_;
    RawInputWindow window_;
    HookWatchdog watchdog_;
    ReportedKeys reported_;
    HookProcedureTimes times_;
    unsigned renewals_ = 0;
    bool failure_noticed_ = false;
    bool check_scheduled_ = false;
    bool in_hook_call_ = false;
    HPOWERNOTIFY power_notification_ = nullptr;
    bool session_notification_ = false;
};

// The conversion the hook procedure applies to the message of a KBDLLHOOKSTRUCT event.
KeyMessage classify_key_message(unsigned message) noexcept;

} // namespace zentrivo::windows
