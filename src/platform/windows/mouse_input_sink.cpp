/*
 * Each mouse request becomes one INPUT record. The public methods build a SendInputMouseEvent, and
 * submit copies it, sends it and turns the outcome into a Status. Nothing is remembered between
 * calls, so pairing a press with its release is up to the caller.
 */
#include "platform/windows/mouse_input_sink.h"

#include <windows.h>

#include "platform/windows/system_error.h"

namespace zentrivo::windows {

Status Win32MouseInputSink::submit(const SendInputMouseEvent& event) noexcept {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = event.dx;
    input.mi.dy = event.dy;
    // The wheel amount is signed; the record carries it in an unsigned field.
    input.mi.mouseData = static_cast<DWORD>(event.data);
    input.mi.dwFlags = event.flags;
    input.mi.time = 0;
    input.mi.dwExtraInfo = 0;

    if (SendInput(1, &input, sizeof(INPUT)) == 1) {
        return success();
    }
    // Read before the message is looked up, since further system calls can replace the thread's
    // last error.
    const DWORD code = GetLastError();
    return send_input_failure(trimmed_system_message(code), code);
}

Status Win32MouseInputSink::move_to(Point pixel) noexcept {
    const Result<SendInputMouseEvent> event = absolute_move_event(pixel, system_virtual_desktop());
    // When no event can be made for the point, its status is returned and nothing is sent.
    return event ? submit(*event) : event.status();
}

Status Win32MouseInputSink::move_by(std::int32_t dx, std::int32_t dy) noexcept {
    return submit(relative_move_event(dx, dy));
}

Status Win32MouseInputSink::press(MouseButton button) noexcept {
    return submit(button_event(button, true));
}

Status Win32MouseInputSink::release(MouseButton button) noexcept {
    return submit(button_event(button, false));
}

Status Win32MouseInputSink::turn_wheel(WheelAxis axis, std::int32_t amount) noexcept {
    return submit(wheel_event(axis, amount));
}

// Left and top can be negative, when a monitor lies left of or above the primary one.
VirtualDesktop system_virtual_desktop() noexcept {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

} // namespace zentrivo::windows
