/*
 * Answers where the pointer is and which monitors exist. Positions travel as doubles and are
 * brought into the 32-bit range before Windows is asked; a missing monitor is an empty result and
 * not a failure.
 */
#include "platform/windows/win32_window_shell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/windows/win32_display.h"
#include "platform/windows/win32_system_error.h"

namespace zentrivo::windows {
namespace {

// Converting a double outside the target range is undefined behaviour, so it is limited first: 3e9
// becomes 2147483647, -1.7 becomes -1 and NaN becomes 0.
std::int32_t saturate_to_int32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    return static_cast<std::int32_t>(
        std::clamp(truncated, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

} // namespace

Result<PointF> Win32WindowShell::do_cursor_position() {
    POINT point{};
    if (!GetCursorPos(&point)) {
        return failure(last_os_error_description());
    }
    return PointF{static_cast<double>(point.x), static_cast<double>(point.y)};
}

Result<std::optional<Monitor>> Win32WindowShell::do_monitor_from_point(PointF point) {
    const POINT at{saturate_to_int32(point.x), saturate_to_int32(point.y)};
    // A point that lies on no monitor gives null here, not the nearest monitor.
    HMONITOR monitor = MonitorFromPoint(at, MONITOR_DEFAULTTONULL);
    if (monitor == nullptr) {
        return std::optional<Monitor>{};
    }
    return std::optional<Monitor>{describe_monitor(monitor)};
}

Result<std::optional<Monitor>> Win32WindowShell::do_primary_monitor() {
    // The primary monitor's top left corner is the origin of the screen coordinates.
    HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (monitor == nullptr) {
        return std::optional<Monitor>{};
    }
    return std::optional<Monitor>{describe_monitor(monitor)};
}

Result<std::vector<Monitor>> Win32WindowShell::do_available_monitors() {
    return all_monitors();
}

} // namespace zentrivo::windows
