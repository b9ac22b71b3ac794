#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/mouse_input.h"

namespace zentrivo::linux_desktop {

// One thing to tell the X server: move the pointer to a root-window pixel, or press or release
// a button (1 left, 3 right, 4/5 wheel up/down, 6/7 wheel left/right).
struct XPointerAction {
    enum class Kind { move_to, button };
    Kind kind = Kind::move_to;
    Point position;
    unsigned button = 0;
    bool press = false;
    friend bool operator==(const XPointerAction&, const XPointerAction&) = default;
};

// X coordinates travel as signed 16-bit values on the wire.
std::int32_t clamp_to_wire(std::int64_t coordinate);

// The pixel that Windows would move to for a normalised absolute coordinate (0..65535 over the
// virtual desktop): the exact inverse of the core's normalisation, rounded to the nearest pixel.
std::int32_t denormalise(std::int32_t normalised, std::int32_t origin, std::int32_t extent);

// Turns events with Windows' mouse flag semantics into X pointer actions. Wheel amounts come
// in units of 120 per notch; X knows only whole notches, so a part of a notch is kept and added
// to the next event on the same axis.
class MouseEventMapper {
public:
    static bool needs_pointer(const MouseInput& input);
    // `pointer` is where the pointer is now; only relative moves read it.
    std::vector<XPointerAction> map(const MouseInput& input, const VirtualDesktop& desktop,
                                    Point pointer);

private:
    void add_wheel(std::int32_t amount, std::int32_t& remainder, unsigned positive_button,
                   unsigned negative_button, std::vector<XPointerAction>& actions);

    std::int32_t vertical_remainder_ = 0;
    std::int32_t horizontal_remainder_ = 0;
};

} // namespace zentrivo::linux_desktop
