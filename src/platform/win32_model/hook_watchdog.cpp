/*
 * Weighs hook calls against raw key reports to decide when the hook has to be installed again. A
 * hook call adds credit and a raw report spends it; a report that finds none starts a wait, and
 * `check` answers once that wait is due. A hook call or a new installation ends the wait.
 */
#include "platform/win32_model/hook_watchdog.h"

#include <algorithm>

namespace zentrivo {

void HookWatchdog::installed(Milliseconds now, bool on_evidence) noexcept {
    last_answer_ = now;
    credit_ = 0;
    unanswered_since_.reset();
    awaiting_answer_ = on_evidence;
    failed_at_.reset();
}

void HookWatchdog::install_failed(Milliseconds now) noexcept {
    credit_ = 0;
    unanswered_since_.reset();
    awaiting_answer_ = false;
    failed_at_ = now;
}

void HookWatchdog::hook_called(Milliseconds now) noexcept {
    if (now - last_answer_ > window_) {
        credit_ = 0;
    }
    last_answer_ = now;
    credit_ = std::min(credit_ + 1, MOST_CREDIT);
    unanswered_since_.reset();
    awaiting_answer_ = false;
    failed_at_.reset();
}

void HookWatchdog::raw_key_reported(Milliseconds now) noexcept {
    // With a 500 ms window and a last answer at 1000, a report at 1500 may still spend credit; one
    // at 1501 finds none and makes the check due at 2001.
    if (now - last_answer_ > window_) {
        credit_ = 0;
    }
    if (credit_ > 0) {
        --credit_;
        return;
    }
    // The first unanswered report keeps its time, as moving it at each key would put the check off
    // while the user types.
    if (awaiting_answer_ || unanswered_since_) {
        return;
    }
    unanswered_since_ = now;
}

std::optional<Milliseconds> HookWatchdog::next_check() const noexcept {
    if (!unanswered_since_) {
        return std::nullopt;
    }
    if (failed_at_) {
        // No hook is installed, so there is nothing to wait for but the pause between attempts.
        return std::max(*unanswered_since_, *failed_at_ + HOOK_RETRY_AFTER_FAILURE);
    }
    return *unanswered_since_ + window_;
}

std::optional<Milliseconds> HookWatchdog::check(Milliseconds now) noexcept {
    const std::optional<Milliseconds> due = next_check();
    if (!due || now < *due) {
        return std::nullopt;
    }
    return now - last_answer_;
}

} // namespace zentrivo
