#include "platform/windows/win32_keyboard_hook_backend.h"

#include <algorithm>
#include <chrono>

#include <wtsapi32.h>

#include "platform/common/key_places.h"
#include "platform/win32_model/win32_hook_texts.h"

namespace zentrivo::windows {
namespace {

// The backend of the hook installed on this thread. The hook procedure runs only on the
// installing thread, so a thread-local slot needs no lock and costs nothing per event.
thread_local Win32KeyboardHookBackend* installed_backend = nullptr;

constexpr UINT_PTR WATCHDOG_TIMER = 1;
// SetTimer's shortest delay.
constexpr Milliseconds SHORTEST_TIMER{USER_TIMER_MINIMUM};

Milliseconds monotonic_now() noexcept {
    return std::chrono::duration_cast<Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::int64_t performance_frequency() noexcept {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

std::int64_t performance_count() noexcept {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

LRESULT CALLBACK low_level_keyboard_proc(int code, WPARAM message, LPARAM event_record) {
    Win32KeyboardHookBackend* backend = installed_backend;
    if (code < 0 || backend == nullptr) {
        return CallNextHookEx(nullptr, code, message, event_record);
    }
    static const std::int64_t frequency = performance_frequency();
    const std::int64_t started = performance_count();
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(event_record);
    // The grid's keys are named by their place, whatever the layout types there.
    const KeyDecision decision = backend->hook_called(
        classify_key_message(static_cast<unsigned>(message)),
        place_virtual_key(event->scanCode, (event->flags & LLKHF_EXTENDED) != 0, event->vkCode));
    const LRESULT result =
        decision == KeyDecision::consume ? 1 : CallNextHookEx(nullptr, code, message, event_record);
    const std::int64_t elapsed = performance_count() - started;
    backend->record_procedure_time(static_cast<std::uint32_t>(
        std::min<std::int64_t>(elapsed * 1'000'000'000 / frequency, UINT32_MAX)));
    return result;
}

void write_debugger_line(std::string_view line) {
    OutputDebugStringA(std::string(line).c_str());
}

} // namespace

void HookProcedureTimes::record(std::uint32_t duration) noexcept {
    nanoseconds[recorded % CAPACITY] = duration;
    ++recorded;
    slowest = std::max(slowest, duration);
}

KeyMessage classify_key_message(unsigned message) noexcept {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return KeyMessage::press;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return KeyMessage::release;
    default:
        return KeyMessage::other;
    }
}

Win32KeyboardHookBackend::Win32KeyboardHookBackend(DiagnosticSink diagnostics,
                                                   FailureNotice on_renewal_failed)
    : diagnostics_(diagnostics ? std::move(diagnostics) : DiagnosticSink(write_debugger_line)),
      on_renewal_failed_(std::move(on_renewal_failed)) {}

Win32KeyboardHookBackend::~Win32KeyboardHookBackend() {
    if (power_notification_ != nullptr) {
        UnregisterSuspendResumeNotification(power_notification_);
    }
    if (session_notification_) {
        WTSUnRegisterSessionNotification(window_.handle());
    }
    if (installed_backend == this) {
        installed_backend = nullptr;
    }
}

Status Win32KeyboardHookBackend::install(KeyEventHandler& handler) {
    handler_ = &handler;
    installed_backend = this;
    if (!set_hook()) {
        installed_backend = nullptr;
        handler_ = nullptr;
        return failure(std::string(WIN32_HOOK_INSTALL_FAILED));
    }
    watchdog_.installed(monotonic_now(), false);
    // Without Raw Input the keys still work; only a Shift-click could then pass for a tap, and a
    // hook that Windows removes is found again only on resume or unlock.
    if (window_.create(*this)) {
        window_.register_devices();
        watch_power_and_session();
    }
    return success();
}

std::string Win32KeyboardHookBackend::start_timed_out_text() const {
    return std::string(WIN32_HOOK_START_TIMED_OUT);
}

void Win32KeyboardHookBackend::pump_messages() {
    MSG message;
    for (;;) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            return;
        }
        if (result == -1) {
            // With no window filter GetMessageW can only fail on a bad MSG pointer, which cannot
            // happen here. Leaving the loop would leave an installed hook unserviced, and Windows
            // would stall every key of the desktop on it until it gives up on the hook, so the
            // loop goes on; the pause keeps an impossible repeated failure from spinning a core.
            Sleep(1);
            continue;
        }
        // The loop exists so that Windows can call the hook procedure while the thread waits.
        // Only the thread's window gets its messages; thread messages are not dispatched.
        if (message.hwnd != nullptr) {
            DispatchMessageW(&message);
        }
    }
}

KeyDecision Win32KeyboardHookBackend::hook_called(KeyMessage message,
                                                  std::uint32_t virtual_key) noexcept {
    // A click made just before this key may still wait in the queue behind this call. Only the
    // Left Shift tap cares whether a click came before or after a key, so only its press and
    // release read the queue first: for every other key the procedure makes no call into the
    // system, and the reports reach the window in due course.
    if (virtual_key == VK_LSHIFT) {
        in_hook_call_ = true;
        window_.deliver_queued();
        in_hook_call_ = false;
    }
    watchdog_.hook_called(monotonic_now());
    reported_.note(message, virtual_key);
    return handler_->on_key_event(message, virtual_key);
}

void Win32KeyboardHookBackend::raw_mouse_event(MouseMessage message) noexcept {
    handler_->on_mouse_event(message);
}

void Win32KeyboardHookBackend::raw_key_reported() noexcept {
    watchdog_.raw_key_reported(monotonic_now());
    // Inside the hook procedure the call that answers the report comes next; a timer is set only
    // for reports read between hook calls, so the procedure makes no extra system call.
    if (!check_scheduled_ && !in_hook_call_) {
        schedule_check();
    }
}

std::optional<LRESULT> Win32KeyboardHookBackend::window_message(UINT message, WPARAM wparam,
                                                                LPARAM) noexcept {
    switch (message) {
    case WM_TIMER:
        if (wparam != WATCHDOG_TIMER) {
            return std::nullopt;
        }
        KillTimer(window_.handle(), WATCHDOG_TIMER);
        check_scheduled_ = false;
        if (watchdog_.check(monotonic_now())) {
            renew(HookRenewalReason::silent);
        } else {
            schedule_check();
        }
        return 0;
    case WM_POWERBROADCAST:
        if (wparam == PBT_APMRESUMEAUTOMATIC) {
            renew(HookRenewalReason::resumed);
        }
        return TRUE;
    case WM_WTSSESSION_CHANGE:
        if (wparam == WTS_SESSION_UNLOCK) {
            renew(HookRenewalReason::unlocked);
        }
        return 0;
    default:
        return std::nullopt;
    }
}

bool Win32KeyboardHookBackend::set_hook() noexcept {
    hook_.reset(SetWindowsHookExW(WH_KEYBOARD_LL, low_level_keyboard_proc, nullptr, 0));
    return static_cast<bool>(hook_);
}

void Win32KeyboardHookBackend::renew(HookRenewalReason reason) noexcept {
    const Milliseconds now = monotonic_now();
    const Milliseconds silent_for = watchdog_.silent_for(now);
    // The old hook goes first, so that a hook still alive is never installed twice: two would
    // decide every key twice. Removing one that Windows removed already fails, harmlessly. No
    // key can come between: Windows calls the hook only while this thread waits for messages.
    hook_.reset();
    // Whatever the old hook reported held was let go of, or will be, where no hook listened.
    reported_.release_all(*handler_);
    try {
        if (set_hook()) {
            watchdog_.installed(now, reason == HookRenewalReason::silent);
            failure_noticed_ = false;
            ++renewals_;
            write_diagnostic(hook_renewal_line(reason, silent_for, renewals_));
        } else {
            watchdog_.install_failed(now);
            write_diagnostic(hook_renewal_failed_line(reason, silent_for, renewals_));
            if (!failure_noticed_ && on_renewal_failed_) {
                failure_noticed_ = true;
                on_renewal_failed_(std::string(WIN32_HOOK_INSTALL_FAILED));
            }
        }
    } catch (...) {
        // Only the texts allocate; the hook is installed or not all the same.
    }
    schedule_check();
}

void Win32KeyboardHookBackend::schedule_check() noexcept {
    const std::optional<Milliseconds> due = watchdog_.next_check();
    if (!due || check_scheduled_) {
        return;
    }
    const Milliseconds delay = std::max(*due - monotonic_now(), SHORTEST_TIMER);
    check_scheduled_ =
        SetTimer(window_.handle(), WATCHDOG_TIMER, static_cast<UINT>(delay.count()), nullptr) != 0;
}

void Win32KeyboardHookBackend::watch_power_and_session() noexcept {
    // A message-only window gets no broadcasts, so both notifications are asked for by name. A
    // refusal (the session service not started yet) only loses the re-installation they bring.
    power_notification_ =
        RegisterSuspendResumeNotification(window_.handle(), DEVICE_NOTIFY_WINDOW_HANDLE);
    session_notification_ =
        WTSRegisterSessionNotification(window_.handle(), NOTIFY_FOR_THIS_SESSION) != FALSE;
}

void Win32KeyboardHookBackend::write_diagnostic(std::string_view line) noexcept {
    try {
        diagnostics_(line);
    } catch (...) {
        // A line that cannot be written changes nothing on the hook thread.
    }
}

} // namespace zentrivo::windows
