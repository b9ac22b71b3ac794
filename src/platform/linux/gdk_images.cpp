/*
 * Converts pictures between PNG bytes, the program's packed RGBA image and GdkPixbuf. Decoding
 * feeds the whole PNG to a loader, closes it, and copies the pixels out while the loader, which
 * owns the pixbuf, is still alive. GLib errors go into owners and reach the caller as the text of
 * a failed result.
 */
#include "platform/linux/gdk_images.h"

#include <cstring>
#include <string>

namespace zentrivo::linux_desktop {
namespace {

// A null error covers failures GLib gave no message for, such as a loader that closed well but
// holds no picture.
std::string error_text(const GErrorPtr& error) {
    return std::string("PNG decoding failed: ") +
           (error != nullptr ? error->message : "the picture is not a PNG");
}

// Copies rows out of the pixbuf's padded layout into tightly packed RGBA, adding opaque alpha
// to pictures that have none.
Image copy_to_rgba(GdkPixbuf* pixbuf) {
    Image image;
    image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
    image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
    const auto channels = static_cast<std::size_t>(gdk_pixbuf_get_n_channels(pixbuf));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image.rgba.resize(std::size_t{image.width} * image.height * 4);
    for (std::size_t y = 0; y < image.height; ++y) {
        const guint8* row = pixels + y * stride;
        for (std::size_t x = 0; x < image.width; ++x) {
            // In a picture 10 pixels wide, x = 3 on row 2 is written from byte (2 * 10 + 3) * 4 =
            // 92.
            std::uint8_t* out = &image.rgba[(y * image.width + x) * 4];
            std::memcpy(out, row + x * channels, 3);
            out[3] = channels == 4 ? row[x * channels + 3] : 0xFF;
        }
    }
    return image;
}

} // namespace

Result<Image> GdkImageDecoder::decode_png(std::span<const std::uint8_t> png) {
    GError* raw_error = nullptr;
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", &raw_error));
    GErrorPtr error(raw_error);
    if (loader == nullptr) {
        return failure(error_text(error));
    }
    // GLib wants an error pointer that starts null, so it is cleared before each reuse, once
    // `error` owns the old value.
    raw_error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw_error);
    error.reset(raw_error);
    raw_error = nullptr;
    // Closing is needed in every case: the loader complains when it is finalised unclosed.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr);
    if (!written || !closed) {
        // Only a close after a good write can set this. After a failed write, `error` still holds
        // the write's own message.
        if (raw_error != nullptr) {
            error.reset(raw_error);
        }
        return failure(error_text(error));
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    // The copy reads one byte per channel, so other sample depths are refused.
    if (pixbuf == nullptr || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
        return failure(error_text(error));
    }
    return copy_to_rgba(pixbuf);
}

GObjectPtr<GdkPixbuf> image_to_pixbuf(const Image& image) {
    GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width * 4)));
}

} // namespace zentrivo::linux_desktop
