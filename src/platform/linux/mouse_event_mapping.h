#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard_hook.h"
#include "platform/mouse_input.h"

namespace zentrivo::linux_desktop {

// X coordinates travel as signed 16-bit values on the wire.
std::int32_t clamp_to_wire(std::int64_t coordinate);

// X's pointer buttons: 1 left, 3 right.
unsigned x_button(MouseButton button);

// What the hook reports of a raw button event of a physical or XTest pointer. X delivers each wheel
// notch as a press and release of buttons 4 to 7: the press is the turn, the release is nothing.
// Every other button (1 to 3, the side buttons from 8 on) is a button. Button 0 does not exist.
std::optional<MouseMessage> raw_button_message(bool pressed, int button);

// One turn of the wheel as X sees it: `count` clicks of `button` (4/5 up/down, 6/7 left/right).
struct WheelClicks {
    unsigned button = 0;
    std::int32_t count = 0;
    friend bool operator==(const WheelClicks&, const WheelClicks&) = default;
};

// Wheel amounts come in units of 120 per notch; X knows only whole notches, so a part of a notch
// is kept and added to the next turn on the same axis.
class WheelNotches {
public:
    WheelClicks turn(WheelAxis axis, std::int32_t amount);

private:
    std::int32_t vertical_remainder_ = 0;
    std::int32_t horizontal_remainder_ = 0;
};

} // namespace zentrivo::linux_desktop
