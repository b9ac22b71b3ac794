#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zentrivo::linux_desktop {

// One output as wl_output and xdg-output describe it.
struct WaylandOutputInfo {
    std::string name;
    // Where the output sits in the compositor's logical space, and its logical size.
    Point logical_position;
    Size logical_size;
    // Its current mode: the output's physical pixels.
    Size mode;
    std::int32_t scale = 1;
    friend bool operator==(const WaylandOutputInfo&, const WaylandOutputInfo&) = default;
};

// Wayland has no desktop in physical pixels; the program's monitors need one. Each output's
// rectangle starts at its logical position times the largest scale of all outputs and spans its
// physical mode: no two outputs can overlap (an output's physical width is at most its logical
// width times that scale), neighbours stay in the same order, and a point on an output is that
// output's own physical pixel, which the virtual pointer can reach exactly.
std::int32_t desktop_unit(const std::vector<WaylandOutputInfo>& outputs);
std::vector<Monitor> desktop_monitors(const std::vector<WaylandOutputInfo>& outputs);

// The output holding the point, and the point on it in its physical pixels.
struct OutputPoint {
    std::size_t output = 0;
    Point pixel;
};
std::optional<OutputPoint> output_at(const std::vector<WaylandOutputInfo>& outputs, Point pixel);

// The pixel of the compositor's logical space that holds a pixel of the program's desktop: the
// output's logical position plus the pixel scaled down to logical pixels, rounded down (scale 1:
// the pixel itself; scale 2: half of it). KWin's fake input places the pointer there: KWin puts
// the pointer on whole logical pixels (it moves a pointer sent to 518.5 to 519), so on a scale 2
// output an odd physical pixel is reached as its logical pixel, whose left or top half it is.
std::optional<Point> logical_pixel(const std::vector<WaylandOutputInfo>& outputs, Point pixel);

} // namespace zentrivo::linux_desktop
