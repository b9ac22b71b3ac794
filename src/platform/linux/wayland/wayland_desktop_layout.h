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

// A point in the compositor's logical space, in wl_fixed's 1/256 steps.
struct LogicalPoint {
    double x = 0;
    double y = 0;
};

// Where a pixel of the program's desktop is in the compositor's logical space, which KWin's fake
// input places the pointer in: the output's logical position plus the pixel scaled down to logical
// pixels (scale 1: itself; scale 2: half). It is rounded up to the next 1/256, so that the
// compositor, scaling it back, lands on that physical pixel and not on the one before it.
std::optional<LogicalPoint> logical_point(const std::vector<WaylandOutputInfo>& outputs,
                                          Point pixel);

} // namespace zentrivo::linux_desktop
