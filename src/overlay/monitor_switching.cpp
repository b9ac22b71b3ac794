/*
 * Moves a window one monitor left or right by comparing horizontal centres. The monitors are
 * sorted by centre, the window's own centre is computed from its current position and size, and
 * the nearest strictly smaller or larger centre is the target. No current monitor is remembered,
 * so a window moved by other means is still judged from where it is.
 */
#include "overlay/monitor_switching.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "overlay/monitor_geometry.h"

namespace zentrivo {
namespace {

// Points into the vector that was sorted, so that vector must outlive the entries and stay
// unchanged.
struct CentredMonitor {
    std::int64_t centre;
    const Monitor* monitor;
};

std::vector<CentredMonitor> sorted_by_centre(const std::vector<Monitor>& monitors) {
    std::vector<CentredMonitor> centred;
    centred.reserve(monitors.size());
    for (const Monitor& monitor : monitors) {
        centred.push_back({horizontal_centre(monitor.position, monitor.size), &monitor});
    }
    // Stable, so monitors with equal centres keep the system's enumeration order.
    std::stable_sort(
        centred.begin(), centred.end(),
        [](const CentredMonitor& a, const CentredMonitor& b) { return a.centre < b.centre; });
    return centred;
}

// Strict comparisons: a monitor stacked above or below the current one, with the same centre,
// is never a neighbour.
const Monitor* neighbour(const std::vector<CentredMonitor>& sorted, std::int64_t current,
                         std::int32_t direction) {
    if (direction < 0) {
        // Searching from the right end makes the first smaller centre the nearest one: with
        // centres -960, 960 and 2880 and the window at 960, it passes 2880 and 960 and stops at
        // -960.
        const auto left = std::find_if(sorted.rbegin(), sorted.rend(),
                                       [&](const CentredMonitor& m) { return m.centre < current; });
        return left == sorted.rend() ? nullptr : left->monitor;
    }
    const auto right = std::find_if(sorted.begin(), sorted.end(),
                                    [&](const CentredMonitor& m) { return m.centre > current; });
    return right == sorted.end() ? nullptr : right->monitor;
}

} // namespace

Status switch_overlay_monitor(Displays& displays, WindowShell& shell, std::string_view window,
                              std::int32_t direction) {
    const Result<std::vector<Monitor>> monitors = displays.available_monitors();
    if (!monitors) {
        return monitors.status();
    }
    // With no second monitor this succeeds before the window is queried, so a window error cannot
    // surface here.
    if (monitors->size() < 2) {
        return success();
    }
    const std::vector<CentredMonitor> sorted = sorted_by_centre(*monitors);
    const Result<Point> position = shell.outer_position(window);
    if (!position) {
        return position.status();
    }
    const Result<Size> size = shell.inner_size(window);
    if (!size) {
        return size.status();
    }
    const Monitor* target = neighbour(sorted, horizontal_centre(*position, *size), direction);
    if (target == nullptr) {
        return success();
    }
    return cover_monitor(shell, window, *target);
}

} // namespace zentrivo
