#pragma once

#include <cstdint>
#include <string_view>

#include "platform/geometry.h"

namespace zentrivo {

// The grid alphabets, shared with the overlay page. A region key's index is its column; a target
// key's index is its row, and the same alphabet picks the precision sub-cell. Matching is exact
// and case-sensitive.
inline constexpr std::string_view REGION_KEYS = "ASDFGHJKL;";
inline constexpr std::string_view TARGET_KEYS = "QWERTYUIOPASDFGHJKL;ZXCVBNM,./";

inline constexpr std::uint32_t GRID_COLUMNS = 10;
inline constexpr std::uint32_t GRID_ROWS = 30;
inline constexpr std::uint32_t GRID_CELLS = GRID_COLUMNS * GRID_ROWS;
inline constexpr std::uint32_t SUB_COLUMNS = 10;
inline constexpr std::uint32_t SUB_ROWS = 3;
inline constexpr std::uint32_t PRECISION_CELLS = SUB_COLUMNS * SUB_ROWS;

// The rectangle the grid covers: the overlay window's outer position and inner size.
struct GridRect {
    Point origin;
    Size size;
};

// The centre of sub-cell `precision` (reading order, 10 across and 3 down) of the cell at
// `column`, `row`, rounded half away from zero, in virtual-desktop pixels.
Point resolve_grid_point(std::uint32_t column, std::uint32_t row, std::uint32_t precision,
                         GridRect rect);

// Nearest integer with halves away from zero, saturated to 32 bits; not-a-number gives 0.
std::int32_t round_to_int32(double value);

} // namespace zentrivo
