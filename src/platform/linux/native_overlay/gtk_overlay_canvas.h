#pragma once

#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <string_view>

#include "platform/linux/glib_handles.h"
#include "platform/linux/native_overlay/cairo_grid_painter.h"
#include "platform/linux/native_overlay/cairo_handles.h"
#include "platform/linux/native_overlay/cairo_label_images.h"
#include "platform/linux/native_overlay/overlay_picture.h"
#include "platform/linux/native_overlay/overlay_picture_state.h"

namespace zentrivo::linux_desktop {

// The overlay window's own drawing: the picture the overlay page shows, painted with cairo.
//
// WebKitGTK's software drawing cannot put a full-screen transparent picture on the screen within
// a frame on a machine without a GPU, so the page keeps the state and hands over each picture,
// and the window paints it itself from label images drawn once. The picture is painted into a
// surface of its own as soon as it changes, hidden or not, so that showing the window and every
// expose only copy it: the first level is ready before the overlay opens.
class GtkOverlayCanvas {
public:
    // Paints over everything `window` draws, for as long as the canvas lives.
    explicit GtkOverlayCanvas(GtkWidget* window);
    GtkOverlayCanvas(const GtkOverlayCanvas&) = delete;
    GtkOverlayCanvas& operator=(const GtkOverlayCanvas&) = delete;

    // A picture from the page.
    void show_picture(const OverlayPicture& picture);
    // The program is about to send the page `event` (see OverlayPictureState).
    void expect_event(std::string_view event, std::string_view payload_json);
    // While set, an unmap is the window moving to another output, not a hiding: the overlay stays
    // open and the picture keeps following the page.
    void set_moving(bool moving) { moving_ = moving; }
    // The window was hidden without an unmap (it stays mapped, parked off the screen).
    void hidden();
    // For a window that is never shown because the desktop shows the picture itself (GNOME's
    // Shell extension): the picture is painted for `area` and each new one handed to
    // `on_painted`; the window's own size and mapping no longer matter.
    using PaintedSink = std::function<void(cairo_surface_t* picture)>;
    void paint_for_sink(PictureArea area, PaintedSink on_painted);
    // Paints the current picture now if the sink does not have it yet.
    void paint_now();
    // Before a parked window comes back: paints what it is to show now if the window's pixels
    // are not that yet (a queued redraw would come a frame late, after the old picture).
    void update_window_now();

private:
    static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static void on_unmap(GtkWidget* widget, gpointer self);
    static gboolean on_idle(gpointer self);

    PictureArea current_area() const;
    bool window_stale() const;
    void copy_picture(cairo_t* cr);
    void changed();
    void paint_surface(PictureArea area);
    CairoSurfacePtr new_surface(PictureArea area) const;

    GtkWidget* window_;
    CairoLabelImages labels_;
    // What the window is to show, and what the surface holds.
    OverlayPictureState state_;
    std::optional<OverlayPicture> painted_;
    CairoSurfacePtr surface_;
    PictureArea surface_area_;
    // The painting of a hidden window's picture, due once the main loop is idle.
    SourceId idle_paint_;
    SignalConnection draw_;
    SignalConnection unmap_;
    bool moving_ = false;
    std::optional<PictureArea> sink_area_;
    PaintedSink on_painted_;
};

} // namespace zentrivo::linux_desktop
