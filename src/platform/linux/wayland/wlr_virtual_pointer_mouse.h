#pragma once

#include <mutex>
#include <string>

#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/wayland/wayland_desktop_connection.h"
#include "platform/mouse_input.h"

namespace zentrivo::linux_desktop {

// Synthesised pointer input through the wlroots virtual pointer: a point of the program's
// desktop goes to its output's own pointer as absolute motion in physical pixels; buttons, the
// wheel and relative motion go through one pointer of the seat.
class WlrVirtualPointerMouse final : public MouseInputSink {
public:
    explicit WlrVirtualPointerMouse(WaylandDesktopConnection& connection)
        : connection_(connection) {}

    Status move_to(Point pixel) noexcept override;
    Status move_by(std::int32_t dx, std::int32_t dy) noexcept override;
    Status press(MouseButton button) noexcept override;
    Status release(MouseButton button) noexcept override;
    Status turn_wheel(WheelAxis axis, std::int32_t amount) noexcept override;

private:
    // The program's actions ignore a refused move (the overlay page stays where it was), so the
    // user learns of a refusal here: each new refusal text once on standard error.
    Status reported(Status status) noexcept;

    WaylandDesktopConnection& connection_;
    std::mutex report_mutex_;
    std::string last_refusal_;
    std::mutex wheel_mutex_;
    WheelNotches wheel_;
};

} // namespace zentrivo::linux_desktop
