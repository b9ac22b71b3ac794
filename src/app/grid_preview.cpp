/*
 * Turns three typed keys into a screen point and moves the pointer there. Each key becomes its
 * position in an alphabet, the window's origin and size give the rectangle, and resolve_grid_point
 * combines them; any failure returns before the pointer moves.
 */
#include "app/grid_preview.h"

#include <optional>

#include "overlay/grid_geometry.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {
namespace {

// The position is zero-based: in an alphabet "abc", "c" gives 2. An empty or longer key gives
// nullopt, as does a character not in the alphabet, so case matters.
std::optional<std::uint32_t> index_in(std::string_view alphabet, std::string_view key) {
    if (key.size() != 1) {
        return std::nullopt;
    }
    const std::size_t found = alphabet.find(key.front());
    if (found == std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(found);
}

} // namespace

Status preview_grid_selection(AppHandle app, std::string_view window, std::string_view first,
                              std::string_view second, std::string_view third) {
    const auto column = index_in(REGION_KEYS, first);
    if (!column) {
        return failure("invalid region key");
    }
    const auto row = index_in(TARGET_KEYS, second);
    if (!row) {
        return failure("invalid target key");
    }
    const auto precision = index_in(TARGET_KEYS, third);
    if (!precision) {
        return failure("invalid precision key");
    }
    // Read fresh on every call, so a monitor switch that ran just before is always reflected.
    const Result<Size> size = app.shell().inner_size(window);
    if (!size) {
        return size.status();
    }
    // The origin places the result in screen coordinates, so a window that is not at the top left
    // still gets the right point.
    const Result<Point> origin = app.shell().outer_position(window);
    if (!origin) {
        return origin.status();
    }
    // The alphabets cannot produce these; they guard the arithmetic should they ever change.
    if (*column + GRID_COLUMNS * *row >= GRID_CELLS) {
        return failure("invalid grid target");
    }
    if (*precision >= PRECISION_CELLS) {
        return failure("invalid precision target");
    }
    const Point target = resolve_grid_point(*column, *row, *precision, {*origin, *size});
    return move_pointer_to(app.mouse(), target.x, target.y);
}

} // namespace zentrivo
