#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zentrivo {

// One file of the page bundle: its path from the bundle's root and its Brotli-compressed bytes.
struct BundleEntry {
    std::string_view path;
    std::span<const std::uint8_t> brotli;
    std::size_t size;
};

extern const std::span<const BundleEntry> PAGE_BUNDLE;

} // namespace zentrivo
