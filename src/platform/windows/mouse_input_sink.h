#pragma once

#include "platform/common/send_input_events.h"
#include "platform/mouse_input.h"

namespace zentrivo::windows {

// Mouse events through SendInput, one INPUT record per call, into the signed-in user's input
// stream. Points are normalised over the virtual desktop that the system metrics give at the
// moment of the move. Safe on any thread.
class Win32MouseInputSink final : public MouseInputSink {
public:
    Status move_to(Point pixel) noexcept override;
    Status move_by(std::int32_t dx, std::int32_t dy) noexcept override;
    Status press(MouseButton button) noexcept override;
    Status release(MouseButton button) noexcept override;
    Status turn_wheel(WheelAxis axis, std::int32_t amount) noexcept override;

private:
    Status submit(const SendInputMouseEvent& event) noexcept;
};

// The virtual desktop as the system reports it (left, top, width, height).
VirtualDesktop system_virtual_desktop() noexcept;

} // namespace zentrivo::windows
