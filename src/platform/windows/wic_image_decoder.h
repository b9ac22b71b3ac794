#pragma once

#include "platform/image.h"

namespace zentrivo::windows {

// PNG decoding with the Windows Imaging Component, which every Windows has.
class WicImageDecoder final : public ImageDecoder {
public:
    Result<Image> decode_png(std::span<const std::uint8_t> png) override;
};

} // namespace zentrivo::windows
