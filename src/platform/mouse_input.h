#pragma once

#include <cstdint>
#include <string>

#include "platform/geometry.h"
#include "platform/status.h"

namespace zentrivo {

// Flag values of one synthesised mouse event, with the meaning Windows gives them.
namespace mouse_flags {
inline constexpr std::uint32_t move = 0x0001;
inline constexpr std::uint32_t left_down = 0x0002;
inline constexpr std::uint32_t left_up = 0x0004;
inline constexpr std::uint32_t right_down = 0x0008;
inline constexpr std::uint32_t right_up = 0x0010;
inline constexpr std::uint32_t wheel = 0x0800;
inline constexpr std::uint32_t hwheel = 0x1000;
inline constexpr std::uint32_t virtual_desk = 0x4000;
inline constexpr std::uint32_t absolute = 0x8000;
} // namespace mouse_flags

// One mouse event: relative pixels, or with `absolute` coordinates normalised to 0..65535 over
// the virtual desktop; `data` is the wheel amount (120 per notch) for wheel events.
struct MouseInput {
    std::uint32_t flags = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t data = 0;
};

// The system's answer to one submission: how many events it inserted and, when none, the
// thread's last error code with the system's message for it.
struct InjectionResult {
    std::uint32_t inserted = 0;
    std::uint32_t error_code = 0;
    std::string error_message;
};

// Synthesised input into the signed-in user's input stream. Callable from any thread.
class MouseInputSink {
public:
    virtual ~MouseInputSink() = default;
    virtual InjectionResult send(const MouseInput& input) noexcept = 0;
    // The virtual desktop as the system reports it (left, top, width, height).
    virtual VirtualDesktop virtual_desktop() noexcept = 0;
};

} // namespace zentrivo
