#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/page_window.h"
#include "platform/linux/wayland/gtk_layer_keyboard_keeper.h"
#include "platform/linux/wayland/wayland_desktop_connection.h"
#include "platform/status.h"

namespace zentrivo::linux_desktop {

// Where the Wayland overlay is: on which output, kept by the output's name, so that an output
// that is re-scaled or moved keeps the overlay and the rectangle the program resolves the grid
// against follows it; and how it gets to another output while shown without letting a key
// through to the application (GtkLayerKeyboardKeeper).
//
// The pointer's monitor at an opening is the compositor's focused output, learnt then by the
// probe, in the same description of the outputs that the overlay is then put on.
class WaylandOverlayPlacement {
public:
    // `on_key` handles the keys of the keeper, as those of the overlay.
    WaylandOverlayPlacement(WaylandDesktopConnection& connection,
                            GtkLayerKeyboardKeeper::KeyHandler on_key, gpointer key_data);
    WaylandOverlayPlacement(const WaylandOverlayPlacement&) = delete;
    WaylandOverlayPlacement& operator=(const WaylandOverlayPlacement&) = delete;
    ~WaylandOverlayPlacement();

    // The program's monitors: the outputs on its desktop (wayland_desktop_layout.h).
    Result<std::vector<Monitor>> monitors();
    // The pointer's stand-in: the centre of the compositor's focused output; where that cannot be
    // learnt, of the overlay's output, else of the first output.
    Result<PointF> pointer_position();
    // The monitor the layer window `label` covers now: its output's rectangle as that output is
    // described now; the first output before it was put anywhere or after its output went away.
    Result<Monitor> covered(std::string_view label);

    // Puts the layer window on the output that holds `position`, a point of the program's
    // desktop. A shown window keeps the keyboard on the way.
    Status put(std::string_view label, PageWindow& window, Point position);
    // Before a layer window is shown: an output it was put on that has gone since is forgotten,
    // and the window opens on the compositor's focused output.
    void showing(std::string_view label, PageWindow& window);
    // After it was hidden.
    void hidden(std::string_view label, PageWindow& window);
    // The compositor closed its surface: its output went away. Where it was is forgotten, so
    // that it opens next on the compositor's focused output.
    void closed(std::string_view label, PageWindow& window);
    // Its window is gone.
    void forget(std::string_view label);

private:
    struct Move;
    GdkMonitor* gdk_monitor_of(const WaylandOutputInfo& output);
    void arm_step_limit();
    void start_move();
    void keeper_holding();
    void overlay_arrived();
    void overlay_holding();
    void finish_move();
    static gboolean on_overlay_drawn(GtkWidget* widget, cairo_t* cr, gpointer self);
    static gboolean on_overlay_committed(gpointer self);
    static gboolean on_overlay_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_step_overdue(gpointer self);

    WaylandDesktopConnection& connection_;
    GtkLayerKeyboardKeeper::KeyHandler on_key_;
    gpointer key_data_;
    // Made with the first move: GTK runs by then.
    std::unique_ptr<GtkLayerKeyboardKeeper> keeper_;
    // Output name by window label.
    std::map<std::string, std::string, std::less<>> outputs_;
    // Windows whose surface the compositor closed, until they are hidden.
    std::set<std::string, std::less<>> lost_output_;
    // The layout changes GDK's own connection was last brought up to date with.
    std::uint64_t gdk_layout_changes_ = 0;
    std::unique_ptr<Move> move_;
};

} // namespace zentrivo::linux_desktop
