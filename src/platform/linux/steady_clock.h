#pragma once

#include "platform/clock.h"

namespace zentrivo::linux_desktop {

// Real time on the monotonic clock: waits really wait.
class SteadyClock final : public Clock {
public:
    Milliseconds now() override;
    void sleep(Milliseconds duration) override;
    bool wait_until_ready(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          Milliseconds timeout, const std::function<bool()>& ready) override;
};

} // namespace zentrivo::linux_desktop
