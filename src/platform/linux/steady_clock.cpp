/*
 * Forwards to the standard library's monotonic clock and waits, so setting the system's time does
 * not shift the values.
 */
#include "platform/linux/steady_clock.h"

#include <thread>

namespace zentrivo::linux_desktop {

Milliseconds SteadyClock::now() {
    // Only differences between two values mean something, since this clock's epoch is unspecified.
    return std::chrono::duration_cast<Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::sleep(Milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

bool SteadyClock::wait_until_ready(std::condition_variable& condition,
                                   std::unique_lock<std::mutex>& lock, Milliseconds timeout,
                                   const std::function<bool()>& ready) {
    // The result is the last value of ready, so it can be true even after the timeout. The caller
    // must hold the lock, and holds it again on return.
    return condition.wait_for(lock, timeout, ready);
}

} // namespace zentrivo::linux_desktop
