#include "platform/linux/native_overlay/gtk_overlay_canvas.h"

#include "platform/linux/wayland/gtk_layer_overlay.h"

namespace zentrivo::linux_desktop {
GtkOverlayCanvas::GtkOverlayCanvas(GtkWidget* window)
    : window_(window),
      draw_(window,
            g_signal_connect_after(window, "draw", G_CALLBACK(&GtkOverlayCanvas::on_draw), this)),
      unmap_(window,
             g_signal_connect(window, "unmap", G_CALLBACK(&GtkOverlayCanvas::on_unmap), this)) {}

void GtkOverlayCanvas::show_picture(const OverlayPicture& picture) {
    if (state_.take_page_picture(picture)) {
        labels_.clear();
    }
    changed();
}

void GtkOverlayCanvas::expect_event(std::string_view event, std::string_view payload_json) {
    if (state_.expect_event(event, payload_json)) {
        labels_.clear();
    }
    changed();
}

PictureArea GtkOverlayCanvas::current_area() const {
    if (sink_area_) {
        return *sink_area_;
    }
    return {gtk_widget_get_allocated_width(window_), gtk_widget_get_allocated_height(window_),
            gtk_widget_get_scale_factor(window_)};
}

void GtkOverlayCanvas::changed() {
    if (state_.current() == painted_) {
        return;
    }
    if (gtk_widget_get_mapped(window_)) {
        gtk_widget_queue_draw(window_);
    } else if (idle_paint_.id() == 0) {
        // Painted while nobody waits for it, so the next show only copies it; but not before
        // the work at hand (a hide is followed by a mouse action) is done.
        idle_paint_ = SourceId(g_idle_add(&GtkOverlayCanvas::on_idle, this));
    }
}

gboolean GtkOverlayCanvas::on_idle(gpointer self) {
    auto* canvas = static_cast<GtkOverlayCanvas*>(self);
    canvas->idle_paint_.forget();
    if (!gtk_widget_get_mapped(canvas->window_) && canvas->state_.current() != canvas->painted_) {
        canvas->paint_surface(canvas->current_area());
    }
    return G_SOURCE_REMOVE;
}

void GtkOverlayCanvas::paint_surface(PictureArea area) {
    const std::optional<OverlayPicture>& picture = state_.current();
    if (!picture || area.width <= 0 || area.height <= 0) {
        return;
    }
    if (!surface_ || area != surface_area_) {
        surface_ = new_surface(area);
        surface_area_ = area;
    }
    const CairoPtr cr(cairo_create(surface_.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    paint_overlay_picture(cr.get(), *picture, area, labels_);
    cairo_surface_flush(surface_.get());
    painted_ = picture;
    if (on_painted_) {
        on_painted_(surface_.get());
    }
}

void GtkOverlayCanvas::paint_for_sink(PictureArea area, PaintedSink on_painted) {
    on_painted_ = std::move(on_painted);
    if (sink_area_ != area) {
        sink_area_ = area;
        // The sink holds a picture of another size: the next showing waits for a new one.
        painted_.reset();
        changed();
    }
}

void GtkOverlayCanvas::paint_now() {
    if (window_stale()) {
        paint_surface(current_area());
    }
}

CairoSurfacePtr GtkOverlayCanvas::new_surface(PictureArea area) const {
    // In the X server beside the window: painting there sends the server a few hundred small
    // copies of label images it already holds, and showing the window or an expose copies the
    // picture without a byte of it crossing the connection.
    // Wayland has no server-side surfaces: a similar surface is a client image there too, and
    // GDK's own buffer handling must not see it, so an image of our own is used.
    GdkWindow* native = gtk_widget_get_window(window_);
    if (native != nullptr && !gdk_is_wayland()) {
        return CairoSurfacePtr(gdk_window_create_similar_surface(native, CAIRO_CONTENT_COLOR_ALPHA,
                                                                 area.width, area.height));
    }
    CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width * area.scale,
                                                     area.height * area.scale));
    cairo_surface_set_device_scale(image.get(), area.scale, area.scale);
    return image;
}

gboolean GtkOverlayCanvas::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
    static_cast<GtkOverlayCanvas*>(self)->copy_picture(cr);
    return FALSE;
}

bool GtkOverlayCanvas::window_stale() const {
    return state_.current() != painted_ || current_area() != surface_area_;
}

void GtkOverlayCanvas::copy_picture(cairo_t* cr) {
    if (window_stale()) {
        paint_surface(current_area());
    }
    // The picture replaces whatever the window holds: the web view beneath it draws nothing.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (surface_ && painted_) {
        cairo_set_source_surface(cr, surface_.get(), 0, 0);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_restore(cr);
}

void GtkOverlayCanvas::update_window_now() {
    GdkWindow* native = gtk_widget_get_window(window_);
    if (native == nullptr || !gtk_widget_get_mapped(window_) || !window_stale()) {
        return;
    }
    const cairo_rectangle_int_t whole{0, 0, gdk_window_get_width(native),
                                      gdk_window_get_height(native)};
    cairo_region_t* region = cairo_region_create_rectangle(&whole);
    GdkDrawingContext* context = gdk_window_begin_draw_frame(native, region);
    copy_picture(gdk_drawing_context_get_cairo_context(context));
    gdk_window_end_draw_frame(native, context);
    cairo_region_destroy(region);
}

void GtkOverlayCanvas::on_unmap(GtkWidget*, gpointer self) {
    auto* canvas = static_cast<GtkOverlayCanvas*>(self);
    if (!canvas->moving_) {
        canvas->hidden();
    }
}

void GtkOverlayCanvas::hidden() {
    // Every opening starts at the first level (the program resets the page when it shows the
    // overlay): that picture is made ready now.
    state_.hidden();
    changed();
}

} // namespace zentrivo::linux_desktop
