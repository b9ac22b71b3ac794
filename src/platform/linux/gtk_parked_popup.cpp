#include "platform/linux/gtk_parked_popup.h"

#include <algorithm>
#include <utility>

namespace zentrivo::linux_desktop {
namespace {

// The parked window's top-left corner, in device pixels: a window of any size an X server can
// hold (at most 32767 pixels a side) ends left of and above the screen's origin, and the position
// still fits the protocol's 16 bits.
constexpr int PARKED_AT = -32767;

} // namespace

GtkParkedPopup::GtkParkedPopup(GtkWindow* window, std::function<void()> before_coming_out)
    : window_(window), before_coming_out_(std::move(before_coming_out)) {
    GtkWidget* widget = GTK_WIDGET(window);
    const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
    // Recorded with GTK too, so that its mapping and every later layout of the window keep it
    // there: from now on the window moves only through GDK, which GTK does not record.
    gtk_window_move(window, PARKED_AT / scale, PARKED_AT / scale);
    parked_ = true;
    gtk_widget_show(widget);
}

void GtkParkedPopup::park() {
    if (parked_) {
        return;
    }
    parked_ = true;
    coming_out_.reset();
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
    move_to(PARKED_AT / scale, PARKED_AT / scale);
}

void GtkParkedPopup::unpark() {
    if (!parked_) {
        return;
    }
    parked_ = false;
    coming_out_ =
        SourceId(g_idle_add_full(G_PRIORITY_HIGH, &GtkParkedPopup::on_come_out, this, nullptr));
}

gboolean GtkParkedPopup::on_come_out(gpointer self) {
    auto* popup = static_cast<GtkParkedPopup*>(self);
    popup->coming_out_.forget();
    popup->before_coming_out_();
    popup->move_to(popup->placed_x_, popup->placed_y_);
    return G_SOURCE_REMOVE;
}

void GtkParkedPopup::place(Point position, int scale) {
    placed_x_ = position.x / scale;
    placed_y_ = position.y / scale;
    if (!parked_ && coming_out_.id() == 0) {
        move_to(placed_x_, placed_y_);
    }
}

void GtkParkedPopup::move_to(int x, int y) {
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_))) {
        gdk_window_move(native, x, y);
    }
}

} // namespace zentrivo::linux_desktop
