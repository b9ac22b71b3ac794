#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/status.h"

namespace zentrivo {

// A decoded picture: 8-bit RGBA, rows top to bottom, no padding.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual Result<Image> decode_png(std::span<const std::uint8_t> png) = 0;
};

} // namespace zentrivo
