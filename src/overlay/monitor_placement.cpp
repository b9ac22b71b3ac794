#include "overlay/monitor_placement.h"

#include <optional>

#include "overlay/monitor_geometry.h"

namespace zentrivo {

Status place_on_pointer_monitor(Displays& displays, WindowShell& shell, std::string_view label) {
    const Result<PointF> pointer = displays.cursor_position();
    if (!pointer) {
        return pointer.status();
    }
    const Result<std::optional<Monitor>> under_pointer = displays.monitor_from_point(*pointer);
    if (!under_pointer) {
        return under_pointer.status();
    }
    // Asked every time, even when the pointer's monitor is known, so that a failing query is
    // reported the same way whichever monitor ends up chosen.
    const Result<std::optional<Monitor>> primary = displays.primary_monitor();
    if (!primary) {
        return primary.status();
    }
    const std::optional<Monitor>& chosen = under_pointer->has_value() ? *under_pointer : *primary;
    if (!chosen) {
        return failure("asset not found: No monitor available");
    }
    return cover_monitor(shell, label, *chosen);
}

Status apply_placement_rule(Displays& displays, WindowShell& shell,
                            std::atomic<bool>& overlay_placed, std::string_view label,
                            bool follow_pointer_monitor) {
    if (follow_pointer_monitor) {
        return place_on_pointer_monitor(displays, shell, label);
    }
    // One exchange claims the first placement, so two openings can never both take it. A failed
    // first placement is not retried: the overlay then keeps whatever rectangle it has.
    if (overlay_placed.exchange(true)) {
        return success();
    }
    return place_on_pointer_monitor(displays, shell, label);
}

} // namespace zentrivo
