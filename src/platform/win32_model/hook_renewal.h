#pragma once

#include <string>

#include "platform/clock.h"

namespace zentrivo {

// Why the hook thread installs its hook again.
enum class HookRenewalReason {
    // Raw Input saw keys that the hook was not called for: Windows removed it.
    silent,
    // The system resumed from sleep or the session was unlocked: the moments users most often
    // find a hook gone, and installing again costs next to nothing.
    resumed,
    unlocked,
};

// The one diagnostic line a re-installation writes: why, how long ago the hook last answered
// (was called or installed), and how many re-installations this process has made, this one
// included. Nothing is shown on screen for a re-installation that works.
std::string hook_renewal_line(HookRenewalReason reason, Milliseconds silent_for, unsigned count);
// The line an attempt that Windows refused writes instead, with the count of the re-installations
// made before it.
std::string hook_renewal_failed_line(HookRenewalReason reason, Milliseconds silent_for,
                                     unsigned count);

} // namespace zentrivo
