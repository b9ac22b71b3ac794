#pragma once

#include <span>
#include <string_view>

#include "app/page_bundle_entry.h"
#include "platform/application_host.h"

namespace zentrivo {

// The decompressed file for a page's request; a path that names no file is answered with
// "/index.html". The query and fragment of the request are ignored.
PageAsset serve_page_asset(std::string_view path);

// The same lookup over any table, for tests.
PageAsset serve_page_asset_from(std::span<const BundleEntry> bundle, std::string_view path);

} // namespace zentrivo
