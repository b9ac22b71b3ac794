#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/image.h"
#include "platform/linux/glib_handles.h"

namespace zentrivo::linux_desktop {

// PNG decoding through GdkPixbuf's loader, so the program needs no image library of its own.
class GdkImageDecoder final : public ImageDecoder {
public:
    Result<Image> decode_png(std::span<const std::uint8_t> png) override;
};

// A pixbuf holding a copy of the picture, for window and tray icons.
GObjectPtr<GdkPixbuf> image_to_pixbuf(const Image& image);

} // namespace zentrivo::linux_desktop
