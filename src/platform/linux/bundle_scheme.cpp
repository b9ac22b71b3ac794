/*
 * Answers WebKit's requests for the bundle's scheme out of memory. Registration gives the context
 * a heap copy of the page callback; each request must pass the origin check, then the callback
 * supplies the content for its path, which goes back as an in-memory stream. Other addresses end
 * in a not-found error.
 */
#include "platform/linux/bundle_scheme.h"

#include <memory>

#include "platform/linux/glib_handles.h"

namespace zentrivo::linux_desktop {
namespace {

using Server = std::function<PageAsset(std::string_view path)>;

void fail_request(WebKitURISchemeRequest* request, const char* message) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message));
    // This finishes the request, so the caller must return without answering it again.
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (uri == nullptr || !is_bundle_uri(uri)) {
        fail_request(request, "Only the embedded page bundle is served here");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    const PageAsset asset = (*static_cast<Server*>(data))(path != nullptr ? path : "/");
    // g_bytes_new copies the content, so the stream does not depend on `asset`, which is gone once
    // this function returns while WebKit may still be reading.
    GBytesPtr bytes(g_bytes_new(asset.content.data(), asset.content.size()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset.content.size())));
    webkit_uri_scheme_response_set_content_type(response.get(), asset.mime_type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void destroy_server(gpointer data) {
    delete static_cast<Server*>(data);
}

} // namespace

std::string bundle_uri(std::string_view page) {
    return std::string(BUNDLE_ORIGIN) + "/" + std::string(page);
}

bool is_bundle_uri(std::string_view uri) {
    const std::string prefix = std::string(BUNDLE_ORIGIN) + "/";
    return uri.substr(0, prefix.size()) == prefix;
}

void register_bundle_scheme(WebKitWebContext* context, Server serve) {
    const std::string scheme(BUNDLE_SCHEME);
    // The heap copy outlives this call and reaches serve_request as `data`; destroy_server frees
    // it when the context drops the registration.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve_request,
                                           new Server(std::move(serve)), &destroy_server);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace zentrivo::linux_desktop
