#pragma once

#include <functional>
#include <webkit2/webkit2.h>

#include "platform/linux/glib_handles.h"
#include "platform/linux/webkit_page_contexts.h"

namespace zentrivo::linux_desktop {

// The web view of a window whose page is wanted only while the window is shown (the settings
// page). The view is made, in a web context of its own, as the window is shown, and released
// with that context as the window is hidden: WebKit ends a context's web and network processes
// only once the context itself is gone, so while the window is hidden no WebKit process runs for
// it. Such a page keeps nothing between showings: it reads what it shows afresh from the host
// when it loads.
class WebKitViewWhileShown {
public:
    // Makes the page's view in `context`, puts it into the window and starts loading the page;
    // answers the view, which the window holds.
    using Build = std::function<WebKitWebView*(WebKitWebContext* context)>;

    WebKitViewWhileShown(const WebKitPageContexts& contexts, Build build);
    WebKitViewWhileShown(const WebKitViewWhileShown&) = delete;
    WebKitViewWhileShown& operator=(const WebKitViewWhileShown&) = delete;
    ~WebKitViewWhileShown();

    // The window is being shown: answers its view, made now if it has none.
    WebKitWebView* show();
    // The window was hidden: destroys the view, which the window lets go of, and then drops the
    // context, which ends its processes. Nothing happens when there is no view.
    void hide();
    // The view of this showing, or null; also null once GTK destroyed it with its window.
    WebKitWebView* view() const { return view_; }

private:
    const WebKitPageContexts& contexts_;
    Build build_;
    GObjectPtr<WebKitWebContext> context_;
    // A weak pointer: cleared by GLib when the view goes, with its window or otherwise.
    WebKitWebView* view_ = nullptr;
};

} // namespace zentrivo::linux_desktop
