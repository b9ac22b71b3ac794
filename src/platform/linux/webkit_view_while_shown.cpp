#include "platform/linux/webkit_view_while_shown.h"

#include <gtk/gtk.h>

namespace zentrivo::linux_desktop {

WebKitViewWhileShown::WebKitViewWhileShown(const WebKitPageContexts& contexts, Build build)
    : contexts_(contexts), build_(std::move(build)) {}

WebKitViewWhileShown::~WebKitViewWhileShown() {
    hide();
}

WebKitWebView* WebKitViewWhileShown::show() {
    if (view_ != nullptr) {
        return view_;
    }
    context_ = contexts_.make_own();
    view_ = build_(context_.get());
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    return view_;
}

void WebKitViewWhileShown::hide() {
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
