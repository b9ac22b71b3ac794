/*
 * Turns a GTK window into a layer-shell surface that covers a whole output, and moves it between
 * outputs. make_layer_overlay has to run first, on an unrealised window, because the keyboard and
 * output setters act on the layer surface it prepares. gdk_monitor_at finds the monitor that
 * set_layer_output takes, and its null result is valid there too.
 */
#include "platform/linux/wayland/gtk_layer_overlay.h"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>

namespace zentrivo::linux_desktop {

bool gdk_is_wayland() {
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && GDK_IS_WAYLAND_DISPLAY(display);
}

bool layer_shell_supported() {
    return gtk_layer_is_supported() != FALSE;
}

void make_layer_overlay(GtkWindow* window) {
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, "zentrivo-overlay");
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    // Anchoring opposite edges together stretches the surface across the output, so no size is set
    // here.
    for (GtkLayerShellEdge edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT,
                                   GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM}) {
        gtk_layer_set_anchor(window, edge, TRUE);
    }
    gtk_layer_set_exclusive_zone(window, -1);
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

bool is_layer_overlay(GtkWindow* window) {
    return gtk_layer_is_layer_window(window);
}

void set_layer_keyboard(GtkWindow* window, bool exclusive) {
    gtk_layer_set_keyboard_mode(window, exclusive ? GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE
                                                  : GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

GdkMonitor* gdk_monitor_at(Point logical_position, Size logical_size) {
    GdkDisplay* display = gdk_display_get_default();
    // The position must match exactly: (1920, 0) with size 0 x 0 finds the monitor whose corner is
    // there, while any other size must match as well.
    const bool any_size = logical_size.width == 0 && logical_size.height == 0;
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        GdkRectangle area{};
        gdk_monitor_get_geometry(monitor, &area);
        if (area.x == logical_position.x && area.y == logical_position.y &&
            (any_size || (static_cast<std::uint32_t>(area.width) == logical_size.width &&
                          static_cast<std::uint32_t>(area.height) == logical_size.height))) {
            return monitor;
        }
    }
    return nullptr;
}

void set_layer_output(GtkWindow* window, GdkMonitor* monitor, bool anew) {
    GtkWidget* widget = GTK_WIDGET(window);
    // The monitors also compare equal when both are null, so a shown overlay left to the
    // compositor is remade and its output can be chosen again.
    if (anew && gtk_layer_get_monitor(window) == monitor && gtk_widget_get_visible(widget)) {
        // What gtk-layer-shell does for a shown window put on another output.
        gtk_widget_hide(widget);
        gtk_widget_show(widget);
        return;
    }
    gtk_layer_set_monitor(window, monitor);
}

} // namespace zentrivo::linux_desktop
