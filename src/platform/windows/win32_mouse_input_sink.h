#pragma once

#include "platform/mouse_input.h"
#include "platform/win32_model/send_input_events.h"

namespace zentrivo::windows {

// Mouse events through SendInput, one INPUT record per call, into the signed-in user's input
// stream. Points are normalised over the virtual desktop that the system metrics give at the
// moment of the move. Safe on any thread.
class Win32MouseInputSink final : public SendInputMouseSink {
private:
    Status submit(const SendInputMouseEvent& event) noexcept override;
    VirtualDesktop virtual_desktop() noexcept override;
};

// The virtual desktop as the system reports it (left, top, width, height).
VirtualDesktop system_virtual_desktop() noexcept;

} // namespace zentrivo::windows
