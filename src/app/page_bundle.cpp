/*
 * Serves the pages' files from a Brotli-compressed table built into the program. A request path is
 * stripped of its query, looked up by exact match, decompressed and paired with a MIME type taken
 * from its suffix.
 */
#include "app/page_bundle.h"

#include <brotli/decode.h>
#include <stdexcept>

namespace zentrivo {
namespace {

std::string_view mime_type_of(std::string_view path) {
    const auto ends_with = [&](std::string_view suffix) { return path.ends_with(suffix); };
    if (ends_with(".html")) {
        return "text/html; charset=utf-8";
    }
    if (ends_with(".js") || ends_with(".mjs")) {
        return "text/javascript; charset=utf-8";
    }
    if (ends_with(".css")) {
        return "text/css; charset=utf-8";
    }
    if (ends_with(".png")) {
        return "image/png";
    }
    if (ends_with(".svg")) {
        return "image/svg+xml";
    }
    if (ends_with(".ico")) {
        return "image/x-icon";
    }
    if (ends_with(".json")) {
        return "application/json";
    }
    return "application/octet-stream";
}

// BrotliDecoderDecompress takes the buffer's capacity in size and writes back the decoded length,
// so comparing it with entry.size also catches content that is too short.
std::string decompress(const BundleEntry& entry) {
    std::string content(entry.size, '\0');
    std::size_t size = content.size();
    const BrotliDecoderResult result =
        BrotliDecoderDecompress(entry.brotli.size(), entry.brotli.data(), &size,
                                reinterpret_cast<std::uint8_t*>(content.data()));
    // The table is generated at build time, so a broken entry is a build fault, not user input.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.size) {
        throw std::logic_error("corrupt page bundle entry " + std::string(entry.path));
    }
    return content;
}

const BundleEntry* find_entry(std::span<const BundleEntry> bundle, std::string_view path) {
    for (const BundleEntry& entry : bundle) {
        if (entry.path == path) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

PageAsset serve_page_asset_from(std::span<const BundleEntry> bundle, std::string_view path) {
    // "/index.html?tab=1#top" becomes "/index.html"; with neither mark, find_first_of gives npos
    // and substr keeps the whole path.
    path = path.substr(0, path.find_first_of("?#"));
    const BundleEntry* entry = find_entry(bundle, path);
    if (entry == nullptr) {
        // An unknown path gets the index page; if that is missing too, the answer is an empty
        // PageAsset.
        entry = find_entry(bundle, "/index.html");
    }
    if (entry == nullptr) {
        return {};
    }
    // The type follows the entry found, not the request, so an unknown "/a.js" answered with the
    // index page is sent as HTML.
    return {decompress(*entry), std::string(mime_type_of(entry->path))};
}

PageAsset serve_page_asset(std::string_view path) {
    return serve_page_asset_from(PAGE_BUNDLE, path);
}

} // namespace zentrivo
