#pragma once

#include "platform/linux/x11_forward.h"
#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace zentrivo::linux_desktop {

struct MonitorLayout {
    std::vector<Monitor> monitors;
    // Index of the primary monitor, if the server names one.
    std::optional<std::size_t> primary;
};

// The monitors as XRandR reports them, in physical pixels of the root window, including
// logical monitors declared with `xrandr --setmonitor` (which GDK does not report). A server
// without monitors is treated as one monitor covering the root window.
MonitorLayout query_monitors(Display* display);

// The primary monitor, else the first one; none only when there is no monitor at all.
std::optional<Monitor> primary_monitor_of(const MonitorLayout& layout);

// The monitor whose rectangle contains the point, truncated and saturated to 32-bit integers.
std::optional<Monitor> monitor_containing(const std::vector<Monitor>& monitors, PointF point);

PointF query_pointer(Display* display);

} // namespace zentrivo::linux_desktop
