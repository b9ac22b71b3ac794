#pragma once

#include <cstdint>

namespace zentrivo {

// The largest absolute mouse coordinate: Windows maps 0..65535 onto the virtual desktop.
inline constexpr std::int32_t ABSOLUTE_COORDINATE_MAX = 65535;

// Maps one virtual-desktop pixel coordinate onto the absolute range 0..65535 across an axis that
// starts at `origin` and is `extent` pixels long (at least 2). The scaled value is truncated
// toward zero and clamped, so points outside the desktop land on its edge.
std::int32_t normalise_absolute_coordinate(std::int32_t value, std::int32_t origin,
                                           std::int32_t extent);

} // namespace zentrivo
