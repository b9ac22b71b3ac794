/*
 * Moves popup windows and reads their position back from the X window itself, converting between
 * device pixels and GTK's logical pixels with the scale the caller passes.
 */
#include "platform/linux/gtk_popup_position.h"

namespace zentrivo::linux_desktop {

bool is_popup(GtkWindow* window) {
    return gtk_window_get_window_type(window) == GTK_WINDOW_POPUP;
}

void move_popup(GtkWindow* window, Point position, int scale) {
    // Integer division drops the remainder: at scale 2 a position of 1921 becomes 960, which reads
    // back as 1920.
    const int x = position.x / scale;
    const int y = position.y / scale;
    gtk_window_move(window, x, y);
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window))) {
        gdk_window_move(native, x, y);
    }
}

std::optional<Point> popup_position(GtkWindow* window, int scale) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    if (native == nullptr) {
        return std::nullopt;
    }
    int x = 0, y = 0;
    // A round trip to the server, which has every earlier request by then.
    gdk_window_get_origin(native, &x, &y);
    return Point{x * scale, y * scale};
}

} // namespace zentrivo::linux_desktop
