#pragma once
// The few Unicode facts the settings and the command arguments need, over UTF-8 text.

#include <cstddef>
#include <optional>
#include <string_view>

namespace zentrivo {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool is_valid_utf8(std::string_view text);
// The number of code points of valid UTF-8 text; nullopt for invalid text.
std::optional<std::size_t> count_code_points(std::string_view text);
// Unicode's White_Space property (all 25 code points, not only the ASCII ones).
bool is_unicode_white_space(char32_t code_point);
// The text without White_Space code points at either end. Bytes that are not valid UTF-8 count
// as ordinary characters.
std::string_view trim_unicode_white_space(std::string_view text);
std::string_view trim_unicode_white_space_end(std::string_view text);

} // namespace zentrivo
