#pragma once

#include "platform/clock.h"

namespace zentrivo::windows {

// The real clock: the steady clock, Sleep and condition-variable waits.
class Win32Clock final : public Clock {
public:
    Milliseconds now() override;
    void sleep(Milliseconds duration) override;
    bool wait_until_ready(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          Milliseconds timeout, const std::function<bool()>& ready) override;
};

} // namespace zentrivo::windows
