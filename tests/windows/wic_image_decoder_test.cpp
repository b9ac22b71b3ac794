/*
 * Checks the PNG decoder against pictures built in memory. The writer turns raw pixels into a
 * complete PNG: each row gets a filter byte, the rows go into one zlib stream, and every chunk
 * carries its length and checksum. One test decodes such a picture and expects its size and exact
 * bytes back; the other passes input that is no PNG and expects an error.
 */
#include "platform/windows/wic_image_decoder.h"

#include <array>

#include <gtest/gtest.h>

namespace zentrivo::windows {
namespace {

// A minimal PNG writer (stored deflate blocks), so the test owns its fixture byte for byte.
class PngWriter {
public:
    // pixels must hold at least width * height * 4 bytes, because each row is cut out by its
    // offset. The 3 by 2 picture used below gives 2 * (1 + 12) = 26 raw bytes.
    static std::vector<std::uint8_t> rgba(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint8_t>& pixels) {
        std::vector<std::uint8_t> raw;
        for (std::uint32_t row = 0; row < height; ++row) {
            raw.push_back(0); // filter: none
            raw.insert(raw.end(), pixels.begin() + row * width * 4,
                       pixels.begin() + (row + 1) * width * 4);
        }
        std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::vector<std::uint8_t> header;
        put32(header, width);
        put32(header, height);
        header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
        chunk(png, "IHDR", header);
        chunk(png, "IDAT", zlib_stored(raw));
        chunk(png, "IEND", {});
        return png;
    }

private:
    static void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    static std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
        std::uint32_t crc = 0xFFFFFFFF;
        for (std::size_t i = 0; i < size; ++i) {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit) {
                // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
                // polynomial is applied without a branch.
                crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
            }
        }
        return ~crc;
    }
    static void chunk(std::vector<std::uint8_t>& out, const char* type,
                      const std::vector<std::uint8_t>& data) {
        // The length counts the data alone, while the checksum also covers the four type letters;
        // hence the separate body.
        put32(out, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        put32(out, crc32(body.data(), body.size()));
    }
    // Writes a single stored block, whose 16-bit length limits the data to 65535 bytes. For 26
    // bytes the length goes out as 1A 00 and its complement as E5 FF, low byte first.
    static std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> out{0x78, 0x01, 0x01};
        const auto size = static_cast<std::uint16_t>(data.size());
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                    static_cast<std::uint8_t>(~size), static_cast<std::uint8_t>(~size >> 8)});
        out.insert(out.end(), data.begin(), data.end());
        // Adler-32 of the uncompressed bytes; it is stored high byte first, unlike the block
        // length.
        std::uint32_t a = 1, b = 0;
        for (const std::uint8_t byte : data) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        put32(out, (b << 16) | a);
        return out;
    }
};

TEST(ImageDecoder, DecodesPngToStraightRgbaRows) {
    // Three columns, two rows; half-transparent pixels must keep their colour (no premultiplying).
    const std::vector<std::uint8_t> pixels{
        255, 0,  0,  255, 0,  255, 0,  128, 0,   0,   255, 0,
        10,  20, 30, 40,  50, 60,  70, 80,  255, 255, 255, 255,
    };
    WicImageDecoder decoder;
    const auto image = decoder.decode_png(PngWriter::rgba(3, 2, pixels));
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->rgba, pixels);
}

TEST(ImageDecoder, RefusesWhatIsNotAPng) {
    WicImageDecoder decoder;
    const std::array<std::uint8_t, 6> gif{'G', 'I', 'F', '8', '9', 'a'};
    const auto image = decoder.decode_png(gif);
    ASSERT_FALSE(image.ok());
    // rfind from position 0 can match only at the start, so the prefix is fixed and the rest of
    // the message is left open.
    EXPECT_EQ(image.error().rfind("Unable to decode PNG image: ", 0), 0u) << image.error();
    EXPECT_FALSE(decoder.decode_png({}).ok());
}

} // namespace
} // namespace zentrivo::windows
