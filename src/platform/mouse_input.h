#pragma once

#include <cstdint>

#include "platform/geometry.h"
#include "platform/status.h"

namespace zentrivo {

enum class MouseButton { left, right };
enum class WheelAxis { vertical, horizontal };

// Synthesised pointer input into the signed-in user's input stream, said as what the program
// means. Each platform turns it into its own events and units: Windows normalises points to
// SendInput's 0..65535 range, X moves to the pixel itself. A refused event fails with the
// platform's own text and code. Callable from any thread; nothing allocates unless it fails.
class MouseInputSink {
public:
    virtual ~MouseInputSink() = default;
    // Puts the pointer on this pixel of the virtual desktop.
    virtual Status move_to(Point pixel) noexcept = 0;
    // Moves the pointer by whole pixels from where it is, with no acceleration.
    virtual Status move_by(std::int32_t dx, std::int32_t dy) noexcept = 0;
    // Buttons act wherever the pointer is.
    virtual Status press(MouseButton button) noexcept = 0;
    virtual Status release(MouseButton button) noexcept = 0;
    // `amount` in wheel units, 120 per notch: positive scrolls up, or right on the horizontal axis.
    virtual Status turn_wheel(WheelAxis axis, std::int32_t amount) noexcept = 0;
};

} // namespace zentrivo
