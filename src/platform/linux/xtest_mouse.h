#pragma once

#include <mutex>

#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/x11_handles.h"
#include "platform/mouse_input.h"

namespace zentrivo::linux_desktop {

// Synthesised pointer input through the XTEST extension, on a connection of its own so that
// any thread may send (the hook thread releases a held button, the main thread clicks). Points
// are root-window pixels, which X takes as they are.
class XTestMouse final : public MouseInputSink {
public:
    Status move_to(Point pixel) noexcept override;
    Status move_by(std::int32_t dx, std::int32_t dy) noexcept override;
    Status press(MouseButton button) noexcept override;
    Status release(MouseButton button) noexcept override;
    Status turn_wheel(WheelAxis axis, std::int32_t amount) noexcept override;

private:
    // Runs `fake` with the connection under the lock, opening it on first use, then waits until
    // the server has the events.
    template <class Fake> Status send(Fake fake) noexcept;
    Status connect();
    Point pointer_position();

    std::mutex mutex_;
    DisplayPtr display_;
    WheelNotches wheel_;
};

} // namespace zentrivo::linux_desktop
