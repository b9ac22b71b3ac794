#pragma once

#include "platform/mouse_input.h"

namespace zentrivo::windows {

// Mouse events through SendInput, one INPUT record per call, into the signed-in user's input
// stream; the virtual desktop from the system metrics. Safe on any thread.
class Win32MouseInputSink final : public MouseInputSink {
public:
    InjectionResult send(const MouseInput& input) noexcept override;
    VirtualDesktop virtual_desktop() noexcept override;
};

} // namespace zentrivo::windows
