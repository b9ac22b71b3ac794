#include "platform/linux/wayland/gtk_layer_keyboard_keeper.h"

#include <gtk-layer-shell.h>

namespace zentrivo::linux_desktop {
namespace {

gboolean paint_nothing(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    return TRUE;
}

} // namespace

GtkLayerKeyboardKeeper::GtkLayerKeyboardKeeper(KeyHandler on_key, gpointer data) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    window_.reset(GTK_WIDGET(g_object_ref(window)));
    GtkWindow* gtk_window = GTK_WINDOW(window);
    gtk_layer_init_for_window(gtk_window);
    gtk_layer_set_namespace(gtk_window, "zentrivo-keyboard-keeper");
    gtk_layer_set_layer(gtk_window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    gtk_layer_set_keyboard_mode(gtk_window, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
    gtk_window_set_default_size(gtk_window, 1, 1);
    gtk_window_set_decorated(gtk_window, FALSE);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
        gtk_widget_set_visual(window, visual);
    }
    gtk_widget_set_app_paintable(window, TRUE);
    // Clicks pass through it; set before the first show, as for the overlay.
    cairo_region_t* nothing = cairo_region_create();
    gtk_widget_input_shape_combine_region(window, nothing);
    cairo_region_destroy(nothing);
    gtk_widget_add_events(window,
                          GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(window, "draw", G_CALLBACK(&paint_nothing), nullptr);
    // A surface without a buffer is not mapped, and an unmapped surface gets no keyboard; GTK
    // draws a window without a child only when something asks it to, so it gets a child.
    GtkWidget* pixel = gtk_drawing_area_new();
    gtk_widget_set_size_request(pixel, 1, 1);
    gtk_container_add(GTK_CONTAINER(window), pixel);
    gtk_widget_show(pixel);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), data);
    g_signal_connect(window, "key-release-event", G_CALLBACK(on_key), data);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(&GtkLayerKeyboardKeeper::on_focus_in),
                     this);
}

GtkLayerKeyboardKeeper::~GtkLayerKeyboardKeeper() {
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    gtk_widget_destroy(window_.get());
}

void GtkLayerKeyboardKeeper::hold(GdkMonitor* monitor, std::function<void()> on_holding) {
    on_holding_ = std::move(on_holding);
    GtkWindow* window = GTK_WINDOW(window_.get());
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
    // On a shown keeper this makes its surface anew on that output, which then takes the
    // keyboard again.
    gtk_layer_set_monitor(window, monitor);
    if (!gtk_widget_get_visible(window_.get())) {
        gtk_widget_show(window_.get());
    }
}

void GtkLayerKeyboardKeeper::yield() {
    on_holding_ = nullptr;
    gtk_layer_set_keyboard_mode(GTK_WINDOW(window_.get()), GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

void GtkLayerKeyboardKeeper::release() {
    on_holding_ = nullptr;
    gtk_widget_hide(window_.get());
}

bool GtkLayerKeyboardKeeper::shown() const {
    return gtk_widget_get_visible(window_.get()) != FALSE;
}

gboolean GtkLayerKeyboardKeeper::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    auto* keeper = static_cast<GtkLayerKeyboardKeeper*>(self);
    if (keeper->on_holding_) {
        // Taken first: the callback may hold the keeper again or release it.
        std::function<void()> holding = std::move(keeper->on_holding_);
        keeper->on_holding_ = nullptr;
        holding();
    }
    return FALSE;
}

} // namespace zentrivo::linux_desktop
