#pragma once

#include <functional>
#include <string_view>
#include <webkit2/webkit2.h>

#include "platform/application_host.h"
#include "platform/linux/glib_handles.h"

namespace zentrivo::linux_desktop {

// Where the page windows' web views get their web contexts. Every context serves the embedded
// bundle under its scheme and keeps only a document viewer's small caches: the pages come from
// memory and never go back or forward.
class WebKitPageContexts {
public:
    using Server = std::function<PageAsset(std::string_view path)>;

    // Made on the main thread once GTK runs, before anything else of WebKit or JavaScriptCore:
    // WebKit sets itself up with its first web context, and a JavaScriptCore context made in the
    // process before that leaves every later web view without a page.
    explicit WebKitPageContexts(Server serve);
    WebKitPageContexts(const WebKitPageContexts&) = delete;
    WebKitPageContexts& operator=(const WebKitPageContexts&) = delete;

    // The program's one lasting context, for a page that lives as long as its window.
    WebKitWebContext* lasting() const { return lasting_; }

    // A context for one showing of a window, which nothing else uses: once it and its view are
    // released, WebKit ends its web and network processes (the lasting context keeps its network
    // process until the program ends). Ephemeral: it writes nothing to disk.
    GObjectPtr<WebKitWebContext> make_own() const;

private:
    Server serve_;
    // WebKit's default context, which lives until the program ends.
    WebKitWebContext* lasting_ = nullptr;
};

} // namespace zentrivo::linux_desktop
