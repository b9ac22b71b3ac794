#pragma once

#include <mutex>

#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/x11_handles.h"
#include "platform/mouse_input.h"

namespace zentrivo::linux_desktop {

// Synthesised pointer input through the XTEST extension, on a connection of its own so that
// any thread may send (the hook thread releases a held button, the main thread clicks).
class XTestMouse final : public MouseInputSink {
public:
    InjectionResult send(const MouseInput& input) noexcept override;
    // The root window: X has one coordinate space, with its origin at the top-left corner.
    VirtualDesktop virtual_desktop() noexcept override;

private:
    // Opens the connection on first use; false when there is no X server or no XTEST.
    bool connect(InjectionResult& failure_result);
    VirtualDesktop root_geometry();
    Point pointer_position();

    std::mutex mutex_;
    DisplayPtr display_;
    MouseEventMapper mapper_;
};

} // namespace zentrivo::linux_desktop
