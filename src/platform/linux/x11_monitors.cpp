/*
 * Describes the monitors in root window coordinates, picks one as primary or by a point, and reads
 * the pointer in the same coordinates. query_monitors asks XRandR and falls back to a single
 * monitor the size of the root window, so its result is not empty. The lookups work on that
 * snapshot without asking the server again, so a caller that needs the current arrangement has to
 * query anew.
 */
#include "platform/linux/x11_monitors.h"

#include "platform/linux/x11_api.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/linux/x11_handles.h"

namespace zentrivo::linux_desktop {
namespace {

// XRRGetMonitors returns a single block for the whole array, so one call frees it through the
// pointer to its first element.
struct MonitorsFree {
    void operator()(XRRMonitorInfo* monitors) const {
        if (monitors != nullptr) {
            XRRFreeMonitors(monitors);
        }
    }
};

// The clamp comes before the cast because converting an out-of-range double to an integer is
// undefined in C++. 1919.7 gives 1919, -0.5 gives 0, 1e12 gives 2147483647 and NaN gives 0.
std::int32_t truncate_saturated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    return static_cast<std::int32_t>(std::clamp(truncated,
                                                double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

Monitor root_as_monitor(Display* display) {
    Monitor monitor;
    monitor.size = {static_cast<std::uint32_t>(DisplayWidth(display, DefaultScreen(display))),
                    static_cast<std::uint32_t>(DisplayHeight(display, DefaultScreen(display)))};
    monitor.work_area_size = monitor.size;
    return monitor;
}

} // namespace

MonitorLayout query_monitors(Display* display) {
    MonitorLayout layout;
    int count = 0;
    int event_base = 0, error_base = 0;
    if (XRRQueryExtension(display, &event_base, &error_base)) {
        // True asks for active monitors only. Without the extension, or with a null answer, the
        // loop adds nothing and the fallback below takes over.
        std::unique_ptr<XRRMonitorInfo, MonitorsFree> monitors(
            XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
        for (int i = 0; monitors != nullptr && i < count; ++i) {
            const XRRMonitorInfo& info = monitors.get()[i];
            Monitor monitor;
            if (info.name != None) {
                XFreePtr<char> name(XGetAtomName(display, info.name));
                if (name != nullptr) {
                    monitor.name = std::string(name.get());
                }
            }
            monitor.position = {info.x, info.y};
            monitor.size = {static_cast<std::uint32_t>(info.width),
                            static_cast<std::uint32_t>(info.height)};
            // X has no taskbar reservation per monitor that the program would honour anyway.
            monitor.work_area_position = monitor.position;
            monitor.work_area_size = monitor.size;
            // Taken before push_back, the size is the index this monitor is about to get. The
            // first one flagged primary wins.
            if (info.primary && !layout.primary) {
                layout.primary = layout.monitors.size();
            }
            layout.monitors.push_back(std::move(monitor));
        }
    }
    if (layout.monitors.empty()) {
        layout.monitors.push_back(root_as_monitor(display));
        layout.primary = 0;
    }
    return layout;
}

// A layout built elsewhere must keep primary within the list, since the index is used unchecked.
std::optional<Monitor> primary_monitor_of(const MonitorLayout& layout) {
    if (layout.monitors.empty()) {
        return std::nullopt;
    }
    return layout.monitors[layout.primary.value_or(0)];
}

// The left and top edges belong to a monitor, the right and bottom ones do not: a 1920 wide
// monitor at x = 0 holds 1919.7 but not 1920, which falls to a neighbour starting there. The sums
// are 64-bit so that a position near the 32-bit limit plus a width cannot overflow. Where monitors
// overlap the first in the list is returned, and a point in a gap gives nullopt.
std::optional<Monitor> monitor_containing(const std::vector<Monitor>& monitors, PointF point) {
    const std::int64_t x = truncate_saturated(point.x);
    const std::int64_t y = truncate_saturated(point.y);
    for (const Monitor& monitor : monitors) {
        if (x >= monitor.position.x && x < std::int64_t{monitor.position.x} + monitor.size.width &&
            y >= monitor.position.y && y < std::int64_t{monitor.position.y} + monitor.size.height) {
            return monitor;
        }
    }
    return std::nullopt;
}

PointF query_pointer(Display* display) {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned mask = 0;
    // The call demands a place for each value, though only the root coordinates are used.
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &window_x,
                  &window_y, &mask);
    return {double(root_x), double(root_y)};
}

} // namespace zentrivo::linux_desktop
