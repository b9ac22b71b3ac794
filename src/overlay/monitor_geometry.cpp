/*
 * Computes the centre by which monitors are ordered and fits a window onto one.
 */
#include "overlay/monitor_geometry.h"

namespace zentrivo {

std::int64_t horizontal_centre(Point position, Size size) {
    const auto width = static_cast<std::int32_t>(size.width);
    // A width of 1921 at x = -1921 gives -1921 + 960 = -961.
    return std::int64_t{position.x} + width / 2;
}

Status cover_monitor(WindowShell& shell, std::string_view label, const Monitor& monitor) {
    if (Status moved = shell.set_position(label, monitor.position); !moved) {
        return moved;
    }
    return shell.set_size(label, monitor.size);
}

} // namespace zentrivo
