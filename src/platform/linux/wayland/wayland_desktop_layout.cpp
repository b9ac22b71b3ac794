/*
 * Converts between the compositor's logical space and a desktop in physical pixels, keeping no
 * state: each call works from the outputs it is given. One factor, the largest output scale,
 * spreads the logical positions apart. The monitor list and the hit test share it, so a point
 * inside a monitor's rectangle is looked up against that same rectangle. The way back to logical
 * pixels starts with the hit test, then scales by the ratio of that output's own two sizes.
 */
#include "platform/linux/wayland/wayland_desktop_layout.h"

#include <algorithm>

namespace zentrivo::linux_desktop {
namespace {

// Without a usable mode the size is the logical one times the scale: 1280 x 720 at scale 2 gives
// 2560 x 1440. A scale below 1 counts as 1, so the cast to unsigned cannot wrap.
Size physical_size(const WaylandOutputInfo& output) {
    if (output.mode.width > 0 && output.mode.height > 0) {
        return output.mode;
    }
    const auto scale = static_cast<std::uint32_t>(std::max(1, output.scale));
    return {output.logical_size.width * scale, output.logical_size.height * scale};
}

// With scales 1 and 2 the unit is 2, so an output at logical x 1920 starts at 3840.
Point desktop_position(const WaylandOutputInfo& output, std::int32_t unit) {
    return {output.logical_position.x * unit, output.logical_position.y * unit};
}

} // namespace

// Starting at 1 keeps the factor usable for an empty list.
std::int32_t desktop_unit(const std::vector<WaylandOutputInfo>& outputs) {
    std::int32_t unit = 1;
    for (const WaylandOutputInfo& output : outputs) {
        unit = std::max(unit, output.scale);
    }
    return unit;
}

std::vector<Monitor> desktop_monitors(const std::vector<WaylandOutputInfo>& outputs) {
    const std::int32_t unit = desktop_unit(outputs);
    std::vector<Monitor> monitors;
    for (const WaylandOutputInfo& output : outputs) {
        const Point position = desktop_position(output, unit);
        const Size size = physical_size(output);
        monitors.push_back(Monitor{output.name, position, size, position, size,
                                   static_cast<double>(std::max(1, output.scale))});
    }
    return monitors;
}

std::optional<OutputPoint> output_at(const std::vector<WaylandOutputInfo>& outputs, Point pixel) {
    const std::int32_t unit = desktop_unit(outputs);
    for (std::size_t index = 0; index < outputs.size(); ++index) {
        const Point origin = desktop_position(outputs[index], unit);
        const Size size = physical_size(outputs[index]);
        // In 64 bits, since the difference of two 32-bit coordinates can overflow.
        const std::int64_t x = std::int64_t{pixel.x} - origin.x;
        const std::int64_t y = std::int64_t{pixel.y} - origin.y;
        // The far edges are exclusive: on a 1920 wide output, x 1919 is inside and 1920 is not.
        if (x >= 0 && y >= 0 && x < size.width && y < size.height) {
            return OutputPoint{index, {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}};
        }
    }
    return std::nullopt;
}

namespace {

// Multiplying before dividing keeps fractional ratios: pixel 1439 with 1707 logical over 2560
// physical gives 959. The product needs 64 bits, and the lower bound of 1 prevents a division by
// zero.
std::int32_t logical_coordinate(std::int32_t origin, std::int32_t pixel,
                                std::uint32_t logical_extent, std::uint32_t physical_extent) {
    return origin + static_cast<std::int32_t>(std::int64_t{pixel} * logical_extent /
                                              std::max<std::uint32_t>(1, physical_extent));
}

} // namespace

std::optional<Point> logical_pixel(const std::vector<WaylandOutputInfo>& outputs, Point pixel) {
    const std::optional<OutputPoint> target = output_at(outputs, pixel);
    if (!target) {
        return std::nullopt;
    }
    const WaylandOutputInfo& output = outputs[target->output];
    const Size physical = physical_size(output);
    const auto scale = static_cast<std::uint32_t>(std::max(1, output.scale));
    // Without a logical size, it is derived from the physical one by the integer scale.
    const Size logical = output.logical_size.width > 0 && output.logical_size.height > 0
                             ? output.logical_size
                             : Size{physical.width / scale, physical.height / scale};
    return Point{logical_coordinate(output.logical_position.x, target->pixel.x, logical.width,
                                    physical.width),
                 logical_coordinate(output.logical_position.y, target->pixel.y, logical.height,
                                    physical.height)};
}

} // namespace zentrivo::linux_desktop
