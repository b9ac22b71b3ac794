#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/pointer_refusal_report.h"
#include "platform/linux/wayland/wayland_desktop_connection.h"
#include "platform/mouse_input.h"

namespace zentrivo::linux_desktop {

// Synthesised pointer input through the compositor connection's pointer: the wlroots virtual
// pointer (a point of the program's desktop goes to its output's own pointer as absolute motion
// in physical pixels) or KWin's fake input (the point's logical pixel); buttons, the wheel and
// relative motion go through one pointer of the seat.
class WaylandPointerMouse final : public MouseInputSink {
public:
    // `on_refused` runs, on the calling thread, after every refused action: the program closes
    // the overlay then, which would otherwise wait for a point the pointer cannot reach.
    explicit WaylandPointerMouse(WaylandDesktopConnection& connection,
                                 std::function<void()> on_refused = {})
        : connection_(connection), reported_(std::move(on_refused)) {}

    Status move_to(Point pixel) noexcept override;
    Status move_by(std::int32_t dx, std::int32_t dy) noexcept override;
    Status press(MouseButton button) noexcept override;
    Status release(MouseButton button) noexcept override;
    Status turn_wheel(WheelAxis axis, std::int32_t amount) noexcept override;

private:
    // The overlay page keeps its selection when a move is refused, so the user learns of a
    // refusal here: each new refusal text once on standard error, and the overlay closes.

    WaylandDesktopConnection& connection_;
    PointerRefusalReport reported_;
    std::mutex wheel_mutex_;
    WheelNotches wheel_;
};

} // namespace zentrivo::linux_desktop
