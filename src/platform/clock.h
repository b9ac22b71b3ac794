#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace zentrivo {

using Milliseconds = std::chrono::milliseconds;

// Time as the core sees it. Every wait of the core goes through here, so the sim platform can
// record waits and move a virtual clock instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary origin.
    virtual Milliseconds now() = 0;
    // Holds the calling thread for the duration.
    virtual void sleep(Milliseconds duration) = 0;
    // Waits on `condition` until `ready` holds or the timeout passes; answers `ready()`.
    // `lock` must hold the mutex that guards what `ready` reads.
    virtual bool wait_until_ready(std::condition_variable& condition,
                                  std::unique_lock<std::mutex>& lock, Milliseconds timeout,
                                  const std::function<bool()>& ready) = 0;
};

} // namespace zentrivo
