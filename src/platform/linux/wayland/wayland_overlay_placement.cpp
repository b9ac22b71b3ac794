#include "platform/linux/wayland/wayland_overlay_placement.h"

#include <gtk-layer-shell.h>

#include "platform/linux/wayland/gtk_layer_overlay.h"
#include "platform/linux/wayland/wayland_desktop_layout.h"

namespace zentrivo::linux_desktop {
namespace {

// How long a step of a move may wait for the compositor to hand over the keyboard before the
// move goes on without it: a compositor that gives an exclusive surface the keyboard only in
// its own time must not leave the overlay behind.
constexpr guint STEP_LIMIT_MS = 400;

Status no_monitor() {
    return failure("asset not found: No monitor available");
}

PointF centre(const Monitor& monitor) {
    return {monitor.position.x + monitor.size.width / 2.0,
            monitor.position.y + monitor.size.height / 2.0};
}

std::optional<std::size_t> index_of(const std::vector<WaylandOutputInfo>& outputs,
                                    std::string_view name) {
    for (std::size_t index = 0; index < outputs.size(); ++index) {
        if (outputs[index].name == name) {
            return index;
        }
    }
    return std::nullopt;
}

GObjectPtr<GdkMonitor> hold_monitor(GdkMonitor* monitor) {
    return GObjectPtr<GdkMonitor>(monitor != nullptr ? GDK_MONITOR(g_object_ref(monitor))
                                                     : nullptr);
}

} // namespace

// A move of a shown overlay to another output. The overlay's surface cannot move: a new one is
// made there, and until it holds the keyboard the keeper must. So:
//   1. the keeper takes the keyboard on the output the overlay goes to (the compositor gives it
//      to an exclusive surface newly mapped on another output);
//   2. the overlay's surface is made anew there; once GTK has drawn it, it is mapped;
//   3. the keeper stops asking for the keyboard, which the compositor then gives the overlay
//      (on the keeper's own output it would keep the older exclusive surface focused);
//   4. once the overlay holds it, the keeper is hidden.
// An arrow typed meanwhile only changes the target; the move takes it up at step 4 and starts
// again from there. A step that waits longer than STEP_LIMIT_MS goes on all the same.
struct WaylandOverlayPlacement::Move {
    enum class Step { keeper_taking, overlay_arriving, overlay_taking };
    PageWindow* window = nullptr;
    GObjectPtr<GdkMonitor> target;
    GObjectPtr<GdkMonitor> moving_to;
    Step step = Step::keeper_taking;
    SourceId overdue;
    SourceId after_draw;
    std::unique_ptr<SignalConnection> focus;
    std::unique_ptr<SignalConnection> draw;
};

WaylandOverlayPlacement::WaylandOverlayPlacement(WaylandDesktopConnection& connection,
                                                 GtkLayerKeyboardKeeper::KeyHandler on_key,
                                                 gpointer key_data)
    : connection_(connection), on_key_(on_key), key_data_(key_data) {}

WaylandOverlayPlacement::~WaylandOverlayPlacement() = default;

Result<std::vector<Monitor>> WaylandOverlayPlacement::monitors() {
    const Result<std::vector<WaylandOutputInfo>> outputs = connection_.outputs();
    if (!outputs) {
        return outputs.status();
    }
    return desktop_monitors(*outputs);
}

Result<PointF> WaylandOverlayPlacement::pointer_position() {
    // The focused output and the layout it is placed in come from the same reading, so that an
    // output added or re-scaled a moment ago is both known and where it is now.
    if (const Result<FocusedOutput> focused = connection_.focused_output(); focused) {
        return centre(desktop_monitors(focused->outputs).at(focused->focused));
    }
    // Where it cannot be learnt, the overlay's last output stands for it (the first output
    // before the overlay was ever placed), so that an opening stays where the last was.
    const Result<std::vector<WaylandOutputInfo>> outputs = connection_.outputs();
    if (!outputs) {
        return outputs.status();
    }
    if (outputs->empty()) {
        return no_monitor();
    }
    const std::vector<Monitor> monitors = desktop_monitors(*outputs);
    for (const auto& [label, name] : outputs_) {
        if (const std::optional<std::size_t> index = index_of(*outputs, name)) {
            return centre(monitors[*index]);
        }
    }
    return centre(monitors.front());
}

Result<Monitor> WaylandOverlayPlacement::covered(std::string_view label) {
    const Result<std::vector<WaylandOutputInfo>> outputs = connection_.outputs();
    if (!outputs) {
        return outputs.status();
    }
    if (outputs->empty()) {
        return no_monitor();
    }
    const std::vector<Monitor> monitors = desktop_monitors(*outputs);
    if (const auto put = outputs_.find(label); put != outputs_.end()) {
        if (const std::optional<std::size_t> index = index_of(*outputs, put->second)) {
            return monitors[*index];
        }
    }
    return monitors.front();
}

GdkMonitor* WaylandOverlayPlacement::gdk_monitor_of(const WaylandOutputInfo& output) {
    // GDK reads its own connection only when the main loop lets it: after the outputs changed it
    // may not know of the change yet, and a monitor it still has where another output is now
    // would take the overlay there. It is brought up to date first (an output it has just bound
    // describes itself a trip later, hence the second).
    const std::uint64_t changes = connection_.layout_changes();
    bool sync = changes != gdk_layout_changes_;
    constexpr int MOST_SYNCS = 2;
    for (int attempt = 0; attempt <= MOST_SYNCS; ++attempt) {
        if (sync) {
            gdk_display_sync(gdk_display_get_default());
        }
        if (GdkMonitor* monitor = gdk_monitor_at(output.logical_position, output.logical_size)) {
            gdk_layout_changes_ = changes;
            return monitor;
        }
        sync = true;
    }
    // None: the compositor chooses, its focused output.
    return nullptr;
}

Status WaylandOverlayPlacement::put(std::string_view label, PageWindow& window, Point position) {
    const Result<std::vector<WaylandOutputInfo>> outputs = connection_.outputs();
    if (!outputs) {
        return outputs.status();
    }
    const std::optional<OutputPoint> target = output_at(*outputs, position);
    if (!target) {
        return failure("no monitor holds the point " + std::to_string(position.x) + ", " +
                       std::to_string(position.y));
    }
    const WaylandOutputInfo& output = (*outputs)[target->output];
    outputs_[std::string(label)] = output.name;
    GdkMonitor* monitor = gdk_monitor_of(output);
    if (move_ && move_->window == &window) {
        move_->target = hold_monitor(monitor);
        return success();
    }
    if (!window.shown() || gtk_layer_get_monitor(window.window()) == monitor) {
        // Hidden, the window has no surface to move: it is made on that output when shown.
        window.move_to_output(monitor);
        return success();
    }
    move_ = std::make_unique<Move>();
    move_->window = &window;
    move_->target = hold_monitor(monitor);
    GtkWidget* widget = GTK_WIDGET(window.window());
    gtk_widget_add_events(widget, GDK_FOCUS_CHANGE_MASK);
    move_->focus = std::make_unique<SignalConnection>(
        widget, g_signal_connect(widget, "focus-in-event",
                                 G_CALLBACK(&WaylandOverlayPlacement::on_overlay_focus_in), this));
    start_move();
    return success();
}

void WaylandOverlayPlacement::arm_step_limit() {
    move_->overdue =
        SourceId(g_timeout_add(STEP_LIMIT_MS, &WaylandOverlayPlacement::on_step_overdue, this));
}

void WaylandOverlayPlacement::start_move() {
    if (!keeper_) {
        keeper_ = std::make_unique<GtkLayerKeyboardKeeper>(on_key_, key_data_);
    }
    move_->step = Move::Step::keeper_taking;
    arm_step_limit();
    keeper_->hold(move_->target.get(), [this] { keeper_holding(); });
}

void WaylandOverlayPlacement::keeper_holding() {
    if (!move_ || move_->step != Move::Step::keeper_taking) {
        return;
    }
    move_->step = Move::Step::overlay_arriving;
    move_->moving_to = hold_monitor(move_->target.get());
    arm_step_limit();
    GtkWidget* widget = GTK_WIDGET(move_->window->window());
    move_->draw = std::make_unique<SignalConnection>(
        widget, g_signal_connect_after(
                    widget, "draw", G_CALLBACK(&WaylandOverlayPlacement::on_overlay_drawn), this));
    // Made anew even where it is already (an arrow back before the move got anywhere): a new
    // exclusive surface is what takes the keyboard back from the keeper on another output.
    move_->window->move_to_output(move_->moving_to.get(), true);
}

gboolean WaylandOverlayPlacement::on_overlay_drawn(GtkWidget*, cairo_t*, gpointer self) {
    auto* placement = static_cast<WaylandOverlayPlacement*>(self);
    Move* move = placement->move_.get();
    if (move != nullptr && move->step == Move::Step::overlay_arriving &&
        move->after_draw.id() == 0) {
        // GTK commits what it drew after this handler, in the same frame: the keeper yields
        // after that, so that the compositor has the overlay mapped by then.
        move->after_draw =
            SourceId(g_idle_add(&WaylandOverlayPlacement::on_overlay_committed, self));
    }
    return FALSE;
}

gboolean WaylandOverlayPlacement::on_overlay_committed(gpointer self) {
    auto* placement = static_cast<WaylandOverlayPlacement*>(self);
    if (placement->move_) {
        placement->move_->after_draw.forget();
        placement->overlay_arrived();
    }
    return G_SOURCE_REMOVE;
}

void WaylandOverlayPlacement::overlay_arrived() {
    if (!move_ || move_->step != Move::Step::overlay_arriving) {
        return;
    }
    move_->step = Move::Step::overlay_taking;
    move_->draw.reset();
    arm_step_limit();
    keeper_->yield();
}

void WaylandOverlayPlacement::overlay_holding() {
    if (!move_ || move_->step == Move::Step::keeper_taking) {
        return;
    }
    if (move_->target != move_->moving_to) {
        move_->draw.reset();
        move_->after_draw.reset();
        start_move();
        return;
    }
    finish_move();
}

void WaylandOverlayPlacement::finish_move() {
    // Gone first: the keeper's release may hand the keyboard over at once.
    const std::unique_ptr<Move> done = std::move(move_);
    if (keeper_) {
        keeper_->release();
    }
}

gboolean WaylandOverlayPlacement::on_overlay_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<WaylandOverlayPlacement*>(self)->overlay_holding();
    return FALSE;
}

gboolean WaylandOverlayPlacement::on_step_overdue(gpointer self) {
    auto* placement = static_cast<WaylandOverlayPlacement*>(self);
    if (!placement->move_) {
        return G_SOURCE_REMOVE;
    }
    placement->move_->overdue.forget();
    switch (placement->move_->step) {
    case Move::Step::keeper_taking:
        placement->keeper_holding();
        break;
    case Move::Step::overlay_arriving:
        placement->overlay_arrived();
        break;
    case Move::Step::overlay_taking:
        placement->overlay_holding();
        break;
    }
    return G_SOURCE_REMOVE;
}

void WaylandOverlayPlacement::showing(std::string_view label, PageWindow& window) {
    const auto put = outputs_.find(label);
    if (put == outputs_.end()) {
        return;
    }
    const Result<std::vector<WaylandOutputInfo>> outputs = connection_.outputs();
    if (outputs && !index_of(*outputs, put->second)) {
        // Its output went away while it was hidden: GDK's monitor for it is gone too.
        outputs_.erase(put);
        window.move_to_output(nullptr);
    }
}

void WaylandOverlayPlacement::hidden(std::string_view label, PageWindow& window) {
    if (const auto lost = lost_output_.find(label); lost != lost_output_.end()) {
        lost_output_.erase(lost);
        window.move_to_output(nullptr);
    }
    if (!move_ || move_->window != &window) {
        return;
    }
    // A hidden window has no surface: it goes where the move was going, without a keeper.
    GObjectPtr<GdkMonitor> target = std::move(move_->target);
    finish_move();
    window.move_to_output(target.get());
}

void WaylandOverlayPlacement::closed(std::string_view label, PageWindow& window) {
    if (move_ && move_->window == &window) {
        finish_move();
    }
    if (const auto put = outputs_.find(label); put != outputs_.end()) {
        outputs_.erase(put);
    }
    // Its monitor is forgotten once it is hidden: set on a shown window, it would make a new
    // surface at once.
    lost_output_.insert(std::string(label));
}

void WaylandOverlayPlacement::forget(std::string_view label) {
    if (const auto put = outputs_.find(label); put != outputs_.end()) {
        outputs_.erase(put);
    }
    if (move_) {
        finish_move();
    }
}

} // namespace zentrivo::linux_desktop
