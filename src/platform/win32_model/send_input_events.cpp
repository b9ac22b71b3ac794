/*
 * Turns pointer moves, button changes and wheel turns into SendInput mouse records and passes each
 * to the platform's `submit`, whose status goes back to the caller unchanged. An absolute move
 * also reads the virtual desktop anew each time and can fail before anything is submitted.
 */
#include "platform/win32_model/send_input_events.h"

#include <algorithm>

namespace zentrivo {

std::int32_t normalise_absolute_coordinate(std::int32_t value, std::int32_t origin,
                                           std::int32_t extent) {
    // The offset is taken in 64 bits: for every desktop Windows can report it equals the 32-bit
    // difference, and a point far outside the desktop cannot wrap around to the opposite edge.
    const std::int64_t offset = std::int64_t{value} - std::int64_t{origin};
    // Dividing by extent - 1 puts the last pixel exactly on 65535. With origin -1920 and extent
    // 3840, value 1919 gives 3839 * 65535 / 3839 = 65535, and value 0 gives 1920 * 65535 / 3839 =
    // 32776.
    const std::int64_t scaled = offset * ABSOLUTE_COORDINATE_MAX / (std::int64_t{extent} - 1);
    // Clamping comes before the narrowing, so a far-off point cannot lose its high bits in the
    // cast.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, 0, ABSOLUTE_COORDINATE_MAX));
}

Result<SendInputMouseEvent> absolute_move_event(Point pixel, const VirtualDesktop& desktop) {
    // An extent of 1 would make the divisor zero, and a smaller one would make it negative.
    if (desktop.width < 2 || desktop.height < 2) {
        return failure("Windows reported an invalid virtual desktop");
    }
    using namespace send_input_flags;
    // Without `virtual_desk` Windows would map the coordinates onto the primary monitor alone.
    return SendInputMouseEvent{move | virtual_desk | absolute,
                               normalise_absolute_coordinate(pixel.x, desktop.left, desktop.width),
                               normalise_absolute_coordinate(pixel.y, desktop.top, desktop.height),
                               0};
}

SendInputMouseEvent relative_move_event(std::int32_t dx, std::int32_t dy) {
    return {send_input_flags::move, dx, dy, 0};
}

SendInputMouseEvent button_event(MouseButton button, bool down) {
    using namespace send_input_flags;
    // Any button other than left is sent as the right one.
    if (button == MouseButton::left) {
        return {down ? left_down : left_up, 0, 0, 0};
    }
    return {down ? right_down : right_up, 0, 0, 0};
}

SendInputMouseEvent wheel_event(WheelAxis axis, std::int32_t amount) {
    using namespace send_input_flags;
    return {axis == WheelAxis::vertical ? wheel : hwheel, 0, 0, amount};
}

Status send_input_failure(const std::string& message, std::uint32_t code) {
    return failure("SendInput failed: " + os_error_text(message, code));
}

Status SendInputMouseSink::move_to(Point pixel) noexcept {
    const Result<SendInputMouseEvent> event = absolute_move_event(pixel, virtual_desktop());
    return event ? submit(*event) : event.status();
}

Status SendInputMouseSink::move_by(std::int32_t dx, std::int32_t dy) noexcept {
    return submit(relative_move_event(dx, dy));
}

Status SendInputMouseSink::press(MouseButton button) noexcept {
    return submit(button_event(button, true));
}

Status SendInputMouseSink::release(MouseButton button) noexcept {
    return submit(button_event(button, false));
}

Status SendInputMouseSink::turn_wheel(WheelAxis axis, std::int32_t amount) noexcept {
    return submit(wheel_event(axis, amount));
}

} // namespace zentrivo
