#pragma once

#include <optional>

#include "platform/clock.h"

namespace zentrivo {

// How long Raw Input may report keys that the hook procedure has not been called for before the
// hook counts as removed. A live hook is called before Windows posts the raw report of the same
// key, within a millisecond; Windows gives a hook procedure at most one second before it drops
// the hook without a word.
inline constexpr Milliseconds HOOK_SILENCE_WINDOW{500};
// After installing again failed, keys reported meanwhile ask for one more attempt only this long
// after the failure, so a system that keeps refusing is not asked at every key.
inline constexpr Milliseconds HOOK_RETRY_AFTER_FAILURE{10000};

// Decides, from two observers of the same keyboard, whether Windows removed the low-level hook:
// the hook procedure, which Windows stops calling once it dropped the hook, and Raw Input, which no
// hook time-out can remove. It only decides; the hook thread installs, and hands it the time of
// each observation, so tests drive it with a fake clock.
//
// A raw report is answered by a hook call made at most one window before it (a hook call that
// consumed its key may have no raw report, so calls are counted as credit that a window ages
// out). Reports with no answer for longer than the window mean the hook is gone.
//
// Keys the hook cannot see by design are not seen by Raw Input either: the secure desktop (sign-in,
// Ctrl+Alt+Del, elevation prompts) is another desktop, and a window of a higher integrity level
// keeps its input from both observers alike. Should some other case still show keys to one and not
// the other, the hook is installed again once, and not again before it has answered: never a
// loop of re-installations.
class HookWatchdog {
public:
    explicit HookWatchdog(Milliseconds window = HOOK_SILENCE_WINDOW) noexcept : window_(window) {}

    // A hook was installed at `now`, at start or again; it counts as having answered then.
    // `on_evidence` is true when this watchdog asked for it, and further silence then does not ask
    // again until the new hook has answered.
    void installed(Milliseconds now, bool on_evidence) noexcept;
    // Installing again failed: no hook is installed until an attempt succeeds.
    void install_failed(Milliseconds now) noexcept;
    // The hook procedure was called for a key event.
    void hook_called(Milliseconds now) noexcept;
    // Raw Input reported a key event.
    void raw_key_reported(Milliseconds now) noexcept;

    // When `check` can next find the hook gone; none while nothing is pending.
    std::optional<Milliseconds> next_check() const noexcept;
    // Whether the hook must be installed again at `now`: if so, how long ago it last answered
    // (was called, or was installed).
    std::optional<Milliseconds> check(Milliseconds now) noexcept;
    // How long ago the hook last answered (was called, or was installed).
    Milliseconds silent_for(Milliseconds now) const noexcept { return now - last_answer_; }

private:
    // Hook calls kept as credit for their raw reports; more cannot be told apart in a window.
    static constexpr int MOST_CREDIT = 64;

    Milliseconds window_;
    Milliseconds last_answer_{0};
    int credit_ = 0;
    // The first raw report since the last answer that no hook call answered.
    std::optional<Milliseconds> unanswered_since_;
    // Installed again on this watchdog's evidence, and not called since.
    bool awaiting_answer_ = false;
    // The last failed attempt, while no attempt has succeeded since.
    std::optional<Milliseconds> failed_at_;
};

} // namespace zentrivo
