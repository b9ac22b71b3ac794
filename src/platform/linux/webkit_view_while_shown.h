#pragma once

#include <functional>
#include <glib.h>
#include <webkit2/webkit2.h>

#include "platform/linux/glib_handles.h"
#include "platform/linux/webkit_page_contexts.h"

namespace zentrivo::linux_desktop {

// The web view of a window whose page is wanted only while the window is shown (the settings
// page). The view is made, in a web context of its own, once the window is shown, and released
// with that context as the window is hidden: WebKit ends a context's web and network processes
// only once the context itself is gone, so while the window is hidden no WebKit process runs for
// it. Such a page keeps nothing between showings: it reads what it shows afresh from the host
// when it loads.
//
// Making the view starts WebKit's processes, which holds the main thread for a few hundred
// milliseconds on a busy machine. So it is made when the main loop is next idle: what was queued
// before it (the program's start, a key for the overlay, the window's first frame) goes first.
class WebKitViewWhileShown {
public:
    // Makes the page's view in `context`, puts it into the window and starts loading the page;
    // answers the view, which the window holds, or null when the window is gone.
    using Build = std::function<WebKitWebView*(WebKitWebContext* context)>;

    WebKitViewWhileShown(const WebKitPageContexts& contexts, Build build);
    WebKitViewWhileShown(const WebKitViewWhileShown&) = delete;
    WebKitViewWhileShown& operator=(const WebKitViewWhileShown&) = delete;
    ~WebKitViewWhileShown();

    // The window is being shown: its view is made once the main loop is idle, unless it exists.
    void window_shown();
    // The window was hidden: a view still to be made is not made; one that exists is destroyed
    // (the window lets go of it) and its context dropped, which ends the context's processes.
    void window_hidden();
    // Whether the window wants its page: the view exists or is about to be made.
    bool wanted() const { return view_ != nullptr || making_.id() != 0; }
    // The view of this showing, or null; also null once GTK destroyed it with its window.
    WebKitWebView* view() const { return view_; }

private:
    static gboolean on_idle(gpointer self);
    void make();

    const WebKitPageContexts& contexts_;
    Build build_;
    SourceId making_;
    GObjectPtr<WebKitWebContext> context_;
    // A weak pointer: cleared by GLib when the view goes, with its window or otherwise.
    WebKitWebView* view_ = nullptr;
};

} // namespace zentrivo::linux_desktop
