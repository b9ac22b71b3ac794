/*
 * Implements the clock on monotonic time, so changing the system time does not move now().
 */
#include "platform/windows/win32_clock.h"

#include <windows.h>

namespace zentrivo::windows {

Milliseconds Win32Clock::now() {
    return std::chrono::duration_cast<Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void Win32Clock::sleep(Milliseconds duration) {
    // Without this check a negative duration would become a huge DWORD: -1 would turn into
    // INFINITE.
    if (duration.count() > 0) {
        Sleep(static_cast<DWORD>(duration.count()));
    }
}

bool Win32Clock::wait_until_ready(std::condition_variable& condition,
                                  std::unique_lock<std::mutex>& lock, Milliseconds timeout,
                                  const std::function<bool()>& ready) {
    // Spurious wake-ups keep waiting; the result is what `ready` last returned.
    return condition.wait_for(lock, timeout, ready);
}

} // namespace zentrivo::windows
