/*
 * Decompresses the ".br" companion of a fixture file in one call and checks that the result equals
 * the fixture byte for byte.
 */
#include <brotli/decode.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BrotliDecoder, DecodesWhatTheHostEncoderWrote) {
    const std::string original = read_all(ZENTRIVO_BROTLI_FIXTURE);
    const std::string compressed = read_all(std::string(ZENTRIVO_BROTLI_FIXTURE) + ".br");
    // read_all gives an empty string for a file it cannot open, so a missing fixture stops here,
    // while a missing ".br" passes the size check and fails in the decoder.
    ASSERT_FALSE(original.empty());
    ASSERT_LT(compressed.size(), original.size());

    std::string decoded(original.size(), '\0');
    size_t decoded_size = decoded.size();
    ASSERT_EQ(BrotliDecoderDecompress(compressed.size(),
                                      reinterpret_cast<const uint8_t*>(compressed.data()),
                                      &decoded_size, reinterpret_cast<uint8_t*>(decoded.data())),
              BROTLI_DECODER_RESULT_SUCCESS);
    decoded.resize(decoded_size);
    EXPECT_EQ(decoded, original);
}

} // namespace
