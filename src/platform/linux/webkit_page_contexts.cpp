/*
 * Gives the lasting context and each context made for one showing the same cache model and bundle
 * scheme.
 */
#include "platform/linux/webkit_page_contexts.h"

#include "platform/linux/bundle_scheme.h"

namespace zentrivo::linux_desktop {
namespace {

void serve_bundle(WebKitWebContext* context, const WebKitPageContexts::Server& serve) {
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_bundle_scheme(context, serve);
}

} // namespace

WebKitPageContexts::WebKitPageContexts(Server serve)
    : serve_(std::move(serve)), lasting_(webkit_web_context_get_default()) {
    // Uses the member `serve_`, since the parameter has been moved from.
    serve_bundle(lasting_, serve_);
}

GObjectPtr<WebKitWebContext> WebKitPageContexts::make_own() const {
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
    // A scheme is registered per context, so a new one needs its own registration.
    serve_bundle(context.get(), serve_);
    return context;
}

} // namespace zentrivo::linux_desktop
