#include "platform/windows/mouse_input_sink.h"

#include <windows.h>

#include "platform/windows/system_error.h"

namespace zentrivo::windows {

InjectionResult Win32MouseInputSink::send(const MouseInput& mouse) noexcept {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = mouse.dx;
    input.mi.dy = mouse.dy;
    // The wheel amount is signed; the record carries it in an unsigned field.
    input.mi.mouseData = static_cast<DWORD>(mouse.data);
    input.mi.dwFlags = mouse.flags;
    input.mi.time = 0;
    input.mi.dwExtraInfo = 0;

    const UINT inserted = SendInput(1, &input, sizeof(INPUT));
    if (inserted == 1) {
        return {inserted, 0, {}};
    }
    const DWORD code = GetLastError();
    try {
        return {inserted, code, trimmed_system_message(code)};
    } catch (...) {
        // Out of memory while formatting: the code alone still tells what happened.
        return {inserted, code, {}};
    }
}

VirtualDesktop Win32MouseInputSink::virtual_desktop() noexcept {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

} // namespace zentrivo::windows
