/*
 * Turns each mouse event into a single SendInput call and reads the virtual desktop's bounds from
 * the system metrics on every request.
 */
#include "platform/windows/win32_mouse_input_sink.h"

#include <windows.h>

#include "platform/windows/win32_system_error.h"

namespace zentrivo::windows {

Status Win32MouseInputSink::submit(const SendInputMouseEvent& event) noexcept {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = event.dx;
    input.mi.dy = event.dy;
    // The wheel amount is signed; the record carries it in an unsigned field.
    input.mi.mouseData = static_cast<DWORD>(event.data);
    input.mi.dwFlags = event.flags;
    // With a zero time the system supplies its own time stamp.
    input.mi.time = 0;
    input.mi.dwExtraInfo = 0;

    if (SendInput(1, &input, sizeof(INPUT)) == 1) {
        return success();
    }
    // Read before the message text is built, since later system calls could overwrite the thread's
    // last error.
    const DWORD code = GetLastError();
    return send_input_failure(trimmed_system_message(code), code);
}

VirtualDesktop Win32MouseInputSink::virtual_desktop() noexcept {
    return system_virtual_desktop();
}

// Left and top can be negative, when a monitor lies left of or above the primary one.
VirtualDesktop system_virtual_desktop() noexcept {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

} // namespace zentrivo::windows
