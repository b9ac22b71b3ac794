#pragma once

#include <bitset>
#include <cstdint>

#include "platform/keyboard_hook.h"

namespace zentrivo {

// The keys a hook reported down to the handler and not yet up. A hook that Windows removed never
// reports their releases, so when it is replaced they are made up: nothing the user let go of while
// no hook listened stays held in the handler's view (a modifier stuck down would turn the next
// Pause into the emergency toggle). Windows' virtual-key codes are below 256; no larger code is
// kept.
class ReportedKeys {
public:
    void note(KeyMessage message, std::uint32_t virtual_key) noexcept;
    // Tells the handler that input was lost (a pending Left Shift tap cannot complete), then
    // reports a release of each key it still holds, lowest code first, and forgets them all. The
    // handler's decisions on these releases concern no real event and are ignored.
    void release_all(KeyEventHandler& handler) noexcept;

private:
    static constexpr std::uint32_t CODE_LIMIT = 256;
    std::bitset<CODE_LIMIT> held_;
};

} // namespace zentrivo
