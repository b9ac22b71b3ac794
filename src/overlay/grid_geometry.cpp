#include "overlay/grid_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentrivo {
namespace {

using Limits = std::numeric_limits<std::int32_t>;

std::int32_t add_saturating(std::int32_t origin, std::int32_t offset) {
    const std::int64_t sum = std::int64_t{origin} + offset;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, Limits::min(), Limits::max()));
}

} // namespace

std::int32_t round_to_int32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(Limits::min())) {
        return Limits::min();
    }
    if (rounded >= static_cast<double>(Limits::max())) {
        return Limits::max();
    }
    return static_cast<std::int32_t>(rounded);
}

Point resolve_grid_point(std::uint32_t column, std::uint32_t row, std::uint32_t precision,
                         GridRect rect) {
    const double cell_width = static_cast<double>(rect.size.width) / GRID_COLUMNS;
    // A zero height would make every row collapse onto the top edge, so it counts as one pixel;
    // a zero width simply puts every column at the left edge.
    const double cell_height = static_cast<double>(std::max(rect.size.height, 1u)) / GRID_ROWS;
    const double sub_width = cell_width / SUB_COLUMNS;
    const double sub_height = cell_height / SUB_ROWS;
    const double sub_column = precision % SUB_COLUMNS;
    const double sub_row = precision / SUB_COLUMNS;

    // The order of the terms is fixed: it decides the last bit of the sums, and with it which
    // way a value that lands exactly on a half rounds.
    const double x_offset = (sub_column * sub_width + column * cell_width) + 0.5 * sub_width;
    const double y_offset = (sub_row * sub_height + row * cell_height) + 0.5 * sub_height;
    return {add_saturating(rect.origin.x, round_to_int32(x_offset)),
            add_saturating(rect.origin.y, round_to_int32(y_offset))};
}

} // namespace zentrivo
