#pragma once
// SendInput's mouse records, shared by the Win32 sink that submits them and by the sim, which
// models Windows and records them as its `input` effect lines.

#include <cstdint>
#include <string>

#include "platform/geometry.h"
#include "platform/mouse_input.h"
#include "platform/status.h"

namespace zentrivo {

// Flag values of one mouse INPUT record, with the meaning Windows gives them.
namespace send_input_flags {
inline constexpr std::uint32_t move = 0x0001;
inline constexpr std::uint32_t left_down = 0x0002;
inline constexpr std::uint32_t left_up = 0x0004;
inline constexpr std::uint32_t right_down = 0x0008;
inline constexpr std::uint32_t right_up = 0x0010;
inline constexpr std::uint32_t wheel = 0x0800;
inline constexpr std::uint32_t hwheel = 0x1000;
inline constexpr std::uint32_t virtual_desk = 0x4000;
inline constexpr std::uint32_t absolute = 0x8000;
} // namespace send_input_flags

// The fields of one mouse INPUT record: relative pixels, or with `absolute` coordinates
// normalised to 0..65535 over the virtual desktop; `data` is the wheel amount for wheel events.
struct SendInputMouseEvent {
    std::uint32_t flags = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t data = 0;
    friend bool operator==(const SendInputMouseEvent&, const SendInputMouseEvent&) = default;
};

// The largest absolute mouse coordinate: Windows maps 0..65535 onto the virtual desktop.
inline constexpr std::int32_t ABSOLUTE_COORDINATE_MAX = 65535;

// Maps one virtual-desktop pixel coordinate onto the absolute range 0..65535 across an axis that
// starts at `origin` and is `extent` pixels long (at least 2). The scaled value is truncated
// toward zero and clamped, so points outside the desktop land on its edge.
std::int32_t normalise_absolute_coordinate(std::int32_t value, std::int32_t origin,
                                           std::int32_t extent);

// The record that puts the pointer on `pixel` of `desktop`; a desktop less than 2 pixels wide or
// high cannot be normalised over and is refused.
Result<SendInputMouseEvent> absolute_move_event(Point pixel, const VirtualDesktop& desktop);
SendInputMouseEvent relative_move_event(std::int32_t dx, std::int32_t dy);
SendInputMouseEvent button_event(MouseButton button, bool down);
SendInputMouseEvent wheel_event(WheelAxis axis, std::int32_t amount);

// What the user reads when SendInput inserted nothing: the system's message for the thread's
// last error and its code.
Status send_input_failure(const std::string& message, std::uint32_t code);

// A mouse sink that speaks SendInput's records: it turns each intent into one record, and the
// platform only submits a record and reports its virtual desktop.
class SendInputMouseSink : public MouseInputSink {
public:
    Status move_to(Point pixel) noexcept final;
    Status move_by(std::int32_t dx, std::int32_t dy) noexcept final;
    Status press(MouseButton button) noexcept final;
    Status release(MouseButton button) noexcept final;
    Status turn_wheel(WheelAxis axis, std::int32_t amount) noexcept final;

protected:
    virtual Status submit(const SendInputMouseEvent& event) noexcept = 0;
    virtual VirtualDesktop virtual_desktop() noexcept = 0;
};

} // namespace zentrivo
