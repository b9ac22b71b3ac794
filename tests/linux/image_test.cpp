/*
 * Turns a small picture into PNG bytes with gdk-pixbuf and expects the decoder to return the same
 * size and pixels, then expects an error result for bytes that are no PNG.
 */
#include <gtest/gtest.h>

#include "platform/linux/gdk_images.h"

namespace zentrivo::linux_desktop {
namespace {

TEST(GdkImageDecoder, DecodesRgbaPngExactly) {
    // The alphas are 255, 128, 0, 40, 80 and 120, so a decoder that dropped alpha or premultiplied
    // the colours would change the bytes.
    const Image original{3, 2, {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,
                                10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120}};
    const GObjectPtr<GdkPixbuf> pixbuf = image_to_pixbuf(original);
    gchar* buffer = nullptr;
    gsize size = 0;
    ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr));
    // gdk-pixbuf allocates the buffer and leaves the caller to free it.
    const GCharPtr owned(buffer);
    GdkImageDecoder decoder;
    const Result<Image> decoded =
        decoder.decode_png({reinterpret_cast<const std::uint8_t*>(buffer), size});
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, 3u);
    EXPECT_EQ(decoded->height, 2u);
    EXPECT_EQ(decoded->rgba, original.rgba);
}

TEST(GdkImageDecoder, RefusesBytesThatAreNotAPng) {
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    GdkImageDecoder decoder;
    const Result<Image> decoded = decoder.decode_png(garbage);
    ASSERT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.error().starts_with("PNG decoding failed: ")) << decoded.error();
}

} // namespace
} // namespace zentrivo::linux_desktop
