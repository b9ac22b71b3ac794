/*
 * Carries out the program's window operations on window records in the simulated world. An
 * operation typically locks the world, looks up the label, applies an injected failure if there is
 * one, changes the record and writes an effect line. Reads and the user's own actions write no
 * line. Calls that run a program's handler do so without the lock. The constructor connects the
 * world's wake-up to the mailbox, so that work posted for the main thread gets drained.
 */
#include "platform/sim/sim_window_shell.h"

#include <cmath>
#include <limits>

namespace zentrivo::sim {
namespace {

// Converting a double outside the integer's range is undefined in C++, so the limits are tested
// first: 3e9 gives 2147483647, and NaN gives 0. In between the fraction is dropped towards zero,
// so -1.5 gives -1.
std::int32_t truncate_saturating(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// The right and bottom edges are outside: a monitor at 0 with width 1920 holds x from 0 to 1919,
// and 1920 belongs to its neighbour. The 64-bit edges keep position plus size from overflowing.
bool contains(const Monitor& monitor, Point point) {
    const std::int64_t left = monitor.position.x;
    const std::int64_t top = monitor.position.y;
    return point.x >= left && point.x < left + monitor.size.width && point.y >= top &&
           point.y < top + monitor.size.height;
}

} // namespace

SimWindowShell::SimWindowShell(SimWorld& world, MainThreadMailbox& mailbox)
    : WindowShell(mailbox), world_(world) {
    // The handler captures `this`, so the world must not wake the main thread once the shell is
    // gone.
    world_.set_wake_handler([this] { drain_mailbox(); });
}

void SimWindowShell::wake_main_thread() noexcept {
    world_.wake_main_thread();
}

// Call with the world's mutex held and drop the pointer before releasing it, because it points
// into the world's own window list.
SimWindow* SimWindowShell::find(std::string_view label) {
    return world_.windows.find(label);
}

void SimWindowShell::record_op(std::string_view label, std::string_view op,
                               nlohmann::json arguments) {
    require_main_thread("record_op");
    // The ordered object keeps "window" and "op" in front. The arguments come from a plain `json`,
    // which sorts its names, so a size line continues with "height" and then "width" whatever
    // order the caller wrote.
    nlohmann::ordered_json effect = {{"window", label}, {"op", op}};
    if (arguments.is_object()) {
        effect.update(arguments);
    }
    world_.record(std::move(effect));
}

// An empty result means carry on. Callers test whether there is a value, not the status inside it,
// which is always a failure.
std::optional<Status> SimWindowShell::injected_failure(std::string_view operation) {
    if (const auto code = world_.failing(operation)) {
        return failure(system_error_text(*code));
    }
    return std::nullopt;
}

bool SimWindowShell::do_has_window(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    return find(label) != nullptr;
}

Status SimWindowShell::do_create_window(const WindowDefinition& definition) {
    std::lock_guard lock(world_.mutex);
    // A label names one window; a second creation leaves the first untouched and records nothing.
    if (find(definition.label) != nullptr) {
        return window_already_exists(definition.label);
    }
    SimWindow window;
    window.size = definition.inner_size;
    window.focusable = definition.focusable;
    window.topmost = definition.always_on_top;
    window.visible = definition.visible;
    // The index is checked as well as its presence, since it may lie past the end of the monitor
    // list. Without a usable primary monitor the window keeps its default position.
    if (definition.centered && world_.primary && *world_.primary < world_.monitors.size()) {
        const Monitor& primary = world_.monitors[*world_.primary];
        // On a primary monitor at 0 with width 1920, a window 800 wide starts at (1920 - 800) / 2
        // = 560. The cast to a signed type comes before halving, so a window 200 wider than the
        // monitor starts at -100.
        window.position = {
            primary.position.x +
                static_cast<std::int32_t>(primary.size.width - window.size.width) / 2,
            primary.position.y +
                static_cast<std::int32_t>(primary.size.height - window.size.height) / 2};
    }
    // A window that is hidden or cannot take focus leaves the focus where it was. Otherwise the
    // others lose it first, so that at most one window has it.
    if (definition.visible && definition.focused && definition.focusable) {
        for (auto& [label, other] : world_.windows) {
            other.window.focused = false;
        }
        window.focused = true;
    }
    (void)world_.windows.add(definition.label, window, window.visible);
    record_op(definition.label, "create",
              {{"title", definition.title},
               {"width", definition.inner_size.width},
               {"height", definition.inner_size.height},
               {"visible", definition.visible}});
    return success();
}

Status SimWindowShell::do_show(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    // Tested after the lookup, so an unknown label is reported as not found even when a failure is
    // injected.
    if (auto failed = injected_failure("window_show")) {
        return *failed;
    }
    window->visible = true;
    record_op(label, "show");
    return success();
}

Status SimWindowShell::do_hide(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    if (auto failed = injected_failure("window_hide")) {
        return *failed;
    }
    window->visible = false;
    // A hidden window cannot keep the focus, and no other window receives it in exchange.
    window->focused = false;
    record_op(label, "hide");
    return success();
}

Status SimWindowShell::do_unminimize(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    // Visibility and focus stay as they are; a caller that wants them has to ask separately.
    window->minimized = false;
    record_op(label, "unminimize");
    return success();
}

Status SimWindowShell::do_set_focus(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    if (auto failed = injected_failure("set_focus")) {
        return *failed;
    }
    // A hidden or unfocusable window does not get the focus, yet the call succeeds and is
    // recorded. The effect line shows the request, and the window's state shows the outcome.
    if (window->focusable && window->visible) {
        for (auto& [other_label, other] : world_.windows) {
            other.window.focused = false;
        }
        window->focused = true;
    }
    record_op(label, "focus");
    return success();
}

Status SimWindowShell::do_set_icon(std::string_view label, const Image& icon) {
    std::lock_guard lock(world_.mutex);
    if (find(label) == nullptr) {
        return window_not_found(label);
    }
    // Only the icon's dimensions are recorded; the world does not keep the image.
    record_op(label, "icon", {{"width", icon.width}, {"height", icon.height}});
    return success();
}

Result<bool> SimWindowShell::do_is_visible(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    return window->visible;
}

Status SimWindowShell::do_set_focusable(std::string_view label, bool focusable) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    window->focusable = focusable;
    // Turning focusability off also takes the focus away, but turning it on does not give it back.
    if (!focusable) {
        window->focused = false;
    }
    record_op(label, "focusable", {{"value", focusable}});
    return success();
}

Status SimWindowShell::do_set_ignore_cursor_events(std::string_view label, bool ignore) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    window->ignore_cursor = ignore;
    record_op(label, "ignore_cursor", {{"value", ignore}});
    return success();
}

Status SimWindowShell::do_raise_topmost_without_activation(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    // Makes the window visible as well, without touching any window's focus; that is what sets it
    // apart from `do_set_focus`.
    window->topmost = true;
    window->visible = true;
    record_op(label, "topmost");
    return success();
}

Status SimWindowShell::do_disable_transitions(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    if (find(label) == nullptr) {
        return window_not_found(label);
    }
    // The world has no state for transitions, so the effect line is the only trace of this call.
    record_op(label, "transitions_off");
    return success();
}

Result<Point> SimWindowShell::do_outer_position(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    // The same field that `do_set_position` writes, so a position reads back unchanged, with no
    // frame offset.
    return window->position;
}

Result<Size> SimWindowShell::do_inner_size(std::string_view label) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    return window->size;
}

Status SimWindowShell::do_set_position(std::string_view label, Point position) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    // A refused move leaves the old position in place and writes no effect line.
    if (auto failed = injected_failure("window_position")) {
        return *failed;
    }
    window->position = position;
    record_op(label, "position", {{"x", position.x}, {"y", position.y}});
    return success();
}

Status SimWindowShell::do_set_size(std::string_view label, Size size) {
    std::lock_guard lock(world_.mutex);
    SimWindow* window = find(label);
    if (window == nullptr) {
        return window_not_found(label);
    }
    if (auto failed = injected_failure("window_size")) {
        return *failed;
    }
    window->size = size;
    record_op(label, "size", {{"width", size.width}, {"height", size.height}});
    return success();
}

void SimWindowShell::do_set_close_handler(std::string_view label,
                                          std::function<CloseDecision()> handler) {
    std::lock_guard lock(world_.mutex);
    // An unknown label is ignored, as there is no status to report it with. A later handler
    // replaces the earlier one.
    if (SimWindow* window = find(label)) {
        window->close_handler = std::move(handler);
    }
}

void SimWindowShell::user_closes(std::string_view label) {
    require_main_thread("user_closes");
    std::function<CloseDecision()> handler;
    {
        std::lock_guard lock(world_.mutex);
        SimWindow* window = find(label);
        if (window == nullptr) {
            return;
        }
        // Copied so that it can run after the mutex is released; it may call window operations,
        // even on this window. The removal below therefore goes by label again instead of using
        // the old pointer.
        handler = window->close_handler;
    }
    // Without a handler the window closes; only an explicit refusal keeps it.
    if (handler && handler() == CloseDecision::refuse) {
        return;
    }
    // A destroyed window is visible in the world's state; it is not one of the program's window
    // operations, so it makes no effect line.
    std::lock_guard lock(world_.mutex);
    (void)world_.windows.remove(label);
}

void SimWindowShell::user_minimizes(std::string_view label) {
    require_main_thread("user_minimizes");
    std::lock_guard lock(world_.mutex);
    // Like a close, this is the user's act and not the program's, so it changes the state without
    // an effect line. An unknown label is ignored.
    if (SimWindow* window = find(label)) {
        window->minimized = true;
        window->focused = false;
    }
}

Result<PointF> SimWindowShell::do_cursor_position() {
    std::lock_guard lock(world_.mutex);
    return world_.pointer;
}

Result<std::optional<Monitor>> SimWindowShell::do_monitor_from_point(PointF point) {
    std::lock_guard lock(world_.mutex);
    // Truncated to a pixel first, so 1919.9 still counts as 1919, on a monitor that ends at 1920.
    // Should monitors overlap, the first in the list wins.
    const Point pixel{truncate_saturating(point.x), truncate_saturating(point.y)};
    for (const Monitor& monitor : world_.monitors) {
        if (contains(monitor, pixel)) {
            return std::optional<Monitor>(monitor);
        }
    }
    // A point outside all monitors is a successful answer with an empty value, not a failure.
    return std::optional<Monitor>();
}

Result<std::optional<Monitor>> SimWindowShell::do_primary_monitor() {
    std::lock_guard lock(world_.mutex);
    if (world_.primary && *world_.primary < world_.monitors.size()) {
        return std::optional<Monitor>(world_.monitors[*world_.primary]);
    }
    return std::optional<Monitor>();
}

Result<std::vector<Monitor>> SimWindowShell::do_available_monitors() {
    std::lock_guard lock(world_.mutex);
    return world_.monitors;
}

Status SimWindowShell::do_emit(std::string_view event, std::string_view payload_json) {
    // A failed emit records nothing. Parsing below runs with exceptions turned off, so malformed
    // payload text does not throw out of this call.
    if (const auto code = world_.failing("emit")) {
        return failure(system_error_text(*code));
    }
    // Parsed keeping the member order, so the line shows the payload exactly as a page gets it.
    nlohmann::ordered_json payload = nlohmann::ordered_json::parse(payload_json, nullptr, false);
    world_.record({{"emit", event}, {"payload", std::move(payload)}});
    return success();
}

// The sim writes no log: a drop shows in the mailbox's count.
void SimWindowShell::write_diagnostic(std::string_view) {}

void SimWindowShell::do_request_exit(int code) {
    std::lock_guard lock(world_.mutex);
    world_.record({{"exit_requested", code}});
    // Only notes the request and leaves the windows alone; a later request replaces the code.
    world_.exit_code = code;
}

} // namespace zentrivo::sim
