/*
 * Checks conversion between UTF-8 and UTF-16, with malformed input in both directions. Bad input
 * does not fail; it turns into the replacement character U+FFFD, which is EF BF BD in UTF-8.
 */
#include "platform/windows/win32_text_encoding.h"

#include <gtest/gtest.h>

namespace zentrivo::windows {
namespace {

TEST(TextEncoding, RoundTripsEveryPlane) {
    const std::string text = "C:\\Program Files\\Zentr\xC3\xAFvo \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(to_utf8(to_utf16(text)), text);
    // 25 units for the path, two spaces, one for the euro sign and two for the emoji make 30.
    EXPECT_EQ(to_utf16(text).size(), 30u); // the emoji takes two code units
}

struct BadUtf16 {
    std::wstring input;
    std::string expected;
};

class Utf16Replacement : public ::testing::TestWithParam<BadUtf16> {};

TEST_P(Utf16Replacement, LoneSurrogatesBecomeReplacementCharacter) {
    EXPECT_EQ(to_utf8(GetParam().input), GetParam().expected);
}

// Covers a high surrogate before a letter, a low one alone, a high one at the end, and a proper
// pair: D83D DE00 joins to U+1F600 and must survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16Replacement,
    ::testing::Values(BadUtf16{std::wstring{L'a', wchar_t(0xD800), L'b'}, "a\xEF\xBF\xBD"
                                                                          "b"},
                      BadUtf16{std::wstring{wchar_t(0xDC00)}, "\xEF\xBF\xBD"},
                      BadUtf16{std::wstring{L'x', wchar_t(0xD83D)}, "x\xEF\xBF\xBD"},
                      BadUtf16{std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)},
                               "\xF0\x9F\x98\x80"}));

TEST(TextEncoding, MalformedUtf8BecomesReplacementCharacter) {
    EXPECT_EQ(to_utf16("a\xFF"
                       "b"),
              (std::wstring{L'a', wchar_t(0xFFFD), L'b'}));
    EXPECT_EQ(to_utf16("\xC3"), (std::wstring{wchar_t(0xFFFD)}));
    // An overlong encoding of '/' must not sneak a path separator through.
    EXPECT_EQ(to_utf16("\xC0\xAF"), (std::wstring{wchar_t(0xFFFD), wchar_t(0xFFFD)}));
    // These bytes would decode to the surrogate D800, which UTF-8 forbids; each of the three is
    // replaced separately.
    EXPECT_EQ(to_utf16("\xED\xA0\x80"),
              (std::wstring{wchar_t(0xFFFD), wchar_t(0xFFFD), wchar_t(0xFFFD)}));
}

} // namespace
} // namespace zentrivo::windows
