#pragma once

#include "platform/clock.h"

namespace zentrivo {

// The overlay window must be gone before synthesised input arrives, or the window beneath it
// would not be the one under the pointer when the system routes the event.
inline constexpr Milliseconds HIDE_BEFORE_ACTION{35};
inline constexpr Milliseconds HIDE_BEFORE_SCROLL{25};
// Lets the target window take the click before the overlay covers it again.
inline constexpr Milliseconds ACTION_BEFORE_FREE_CURSOR{20};

} // namespace zentrivo
