#include "platform/linux/webkit_view_while_shown.h"

#include <gtk/gtk.h>

namespace zentrivo::linux_desktop {

WebKitViewWhileShown::WebKitViewWhileShown(const WebKitPageContexts& contexts, Build build)
    : contexts_(contexts), build_(std::move(build)) {}

WebKitViewWhileShown::~WebKitViewWhileShown() {
    window_hidden();
}

void WebKitViewWhileShown::window_shown() {
    if (wanted()) {
        return;
    }
    // After the window's first frame (GDK's redraw priority is higher than an idle's).
    making_ = SourceId(
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &WebKitViewWhileShown::on_idle, this, nullptr));
}

gboolean WebKitViewWhileShown::on_idle(gpointer self) {
    auto* lifetime = static_cast<WebKitViewWhileShown*>(self);
    lifetime->making_.forget();
    lifetime->make();
    return G_SOURCE_REMOVE;
}

void WebKitViewWhileShown::make() {
    context_ = contexts_.make_own();
    view_ = build_(context_.get());
    if (view_ == nullptr) {
        context_.reset();
        return;
    }
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void WebKitViewWhileShown::window_hidden() {
    making_.reset();
    if (view_ != nullptr) {
        WebKitWebView* view = view_;
        g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view_));
        view_ = nullptr;
        // Destroying the widget takes it out of the window, whose reference was its last one.
        gtk_widget_destroy(GTK_WIDGET(view));
    }
    // The view held a reference to its context too; with both gone the context ends its
    // processes.
    context_.reset();
}

} // namespace zentrivo::linux_desktop
