#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/status.h"

namespace zentrivo::linux_desktop {

// What a pointer sink on a compositor does with a refusal: says it on standard error once per
// new text (a refusal repeats with every step of free cursor mode), and calls the program back
// so that the overlay does not wait for a pointer that cannot move. Any thread.
class PointerRefusalReport {
public:
    explicit PointerRefusalReport(std::function<void()> on_refused)
        : on_refused_(std::move(on_refused)) {}

    Status operator()(Status status) noexcept {
        if (status) {
            return status;
        }
        {
            std::lock_guard lock(mutex_);
            if (status.error() != last_refusal_) {
                last_refusal_ = status.error();
                std::fprintf(stderr, "Zentrivo: %s\n", last_refusal_.c_str());
            }
        }
        if (on_refused_) {
            on_refused_();
        }
        return status;
    }

private:
    std::function<void()> on_refused_;
    std::mutex mutex_;
    std::string last_refusal_;
};

} // namespace zentrivo::linux_desktop
