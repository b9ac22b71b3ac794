#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

#include "platform/application_host.h"

namespace zentrivo::linux_desktop {

// The embedded page bundle is served under its own URI scheme, registered as secure, so the
// pages are a secure context and have an origin of their own that nothing else shares.
inline constexpr std::string_view BUNDLE_SCHEME = "zentrivo";
inline constexpr std::string_view BUNDLE_ORIGIN = "zentrivo://app";

// The address of a bundle page, e.g. "index.html" -> "zentrivo://app/index.html".
std::string bundle_uri(std::string_view page);

// True only for addresses inside the bundle's origin: these pages may load and use the bridge.
bool is_bundle_uri(std::string_view uri);

// Registers the scheme on the context; `serve` answers each path.
void register_bundle_scheme(WebKitWebContext* context,
                            std::function<PageAsset(std::string_view path)> serve);

} // namespace zentrivo::linux_desktop
