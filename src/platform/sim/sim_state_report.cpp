/*
 * Turns the program's flags and the simulated world into one JSON object. Small helpers render the
 * flags, a window, the tray and a coordinate, and `state_report` joins them while holding the
 * world's mutex.
 */
#include "platform/sim/sim_state_report.h"

#include <cmath>

namespace zentrivo::sim {
namespace {

using nlohmann::json;

// Each flag is loaded on its own and the world's mutex does not guard them, so flags changing
// meanwhile may be caught at slightly different moments.
json flags_report(const AppState& flags) {
    return {{"hook_activation", flags.hook_activation.load()},
            {"emergency_disabled", flags.emergency_disabled.load()},
            {"overlay_active", flags.overlay_active.load()},
            {"shortcut_recording", flags.shortcut_recording.load()},
            {"overlay_placed", flags.overlay_placed.load()},
            {"left_button_held", flags.left_button_held.load()}};
}

// Whole coordinates are written as integers, so that a script can compare them as it wrote them.
json coordinate(double value) {
    // The bound lies just under 2^53, where doubles still hold every integer, so the cast is
    // exact. 3.0 becomes 3 and 2.5 stays 2.5; NaN and infinities must not reach the cast.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

json window_report(const SimWindow& window) {
    return {{"visible", window.visible},
            {"x", window.position.x},
            {"y", window.position.y},
            {"width", window.size.width},
            {"height", window.size.height},
            {"focusable", window.focusable},
            {"ignore_cursor", window.ignore_cursor},
            {"topmost", window.topmost},
            {"focused", window.focused},
            {"minimized", window.minimized}};
}

json tray_report(const std::optional<SimTrayState>& tray) {
    if (!tray) {
        return nullptr;
    }
    json items = json::array();
    for (const auto& [id, text] : tray->items) {
        // Pairs in an array keep the menu's order, where a JSON object would sort the items by id.
        items.push_back(json::array({id, text}));
    }
    return {{"tooltip", tray->tooltip}, {"items", std::move(items)}};
}

} // namespace

json state_report(SimWorld& world, const AppState& flags) {
    // Held to the end, so the world's values all belong to one moment.
    std::lock_guard lock(world.mutex);
    json windows = json::object();
    for (const auto& [label, entry] : world.windows) {
        windows[label] = window_report(entry.window);
    }
    json run_values = json::object();
    for (const auto& [name, data] : world.run_values) {
        run_values[name] = data;
    }
    // Null means that no exit was requested, which keeps it apart from an exit with code 0.
    json exit_code = nullptr;
    if (world.exit_code) {
        exit_code = *world.exit_code;
    }
    return {{"flags", flags_report(flags)},
            {"pointer", json::array({coordinate(world.pointer.x), coordinate(world.pointer.y)})},
            {"left_button_down", world.left_button_down},
            {"now", world.now_ms},
            {"windows", std::move(windows)},
            {"shortcuts", world.registered_shortcuts},
            {"run_values", std::move(run_values)},
            {"tray", tray_report(world.tray)},
            {"exit_code", std::move(exit_code)}};
}

} // namespace zentrivo::sim
