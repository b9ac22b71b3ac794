/*
 * Validates, counts and trims UTF-8 text on top of a single decoder. `decode_first` reads the code
 * point at the front and reports its length, by which the forward loops shorten their view.
 * Trimming at the end has no such length, so `last_code_point_start` steps back to a likely first
 * byte and has the same decoder confirm it. Trimmed results are views into the caller's bytes and
 * must not outlive them.
 */
#include "config/unicode_text.h"

namespace zentrivo {
namespace {

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// Decodes the code point at the start of `text`; nullopt when the bytes there are not valid UTF-8.
std::optional<Decoded> decode_first(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so `text` must not be empty.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    std::size_t length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07u;
    } else {
        // Reached by continuation bytes 80 to BF, by C0 and C1, which could only begin overlong
        // forms, and by F5 upwards, beyond U+10FFFF.
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives 0, below 0x800; ED A0 80 gives
    // the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{value, length};
}

// The start of the last code point of `text` (which must not be empty), or the last byte when
// the end is not valid UTF-8.
std::size_t last_code_point_start(std::string_view text) {
    std::size_t start = text.size() - 1;
    // A code point has at most four bytes, so three steps back are enough.
    const std::size_t earliest = text.size() >= 4 ? text.size() - 4 : 0;
    while (start > earliest && (static_cast<unsigned char>(text[start]) & 0xC0u) == 0x80u) {
        --start;
    }
    const auto decoded = decode_first(text.substr(start));
    // For `a` followed by a stray 0x80, the walk stops at `a`, whose length 1 misses the end, so
    // the stray byte stands alone.
    if (decoded && start + decoded->length == text.size()) {
        return start;
    }
    return text.size() - 1;
}

} // namespace

bool is_valid_utf8(std::string_view text) {
    return count_code_points(text).has_value();
}

std::optional<std::size_t> count_code_points(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        const auto decoded = decode_first(text);
        if (!decoded) {
            return std::nullopt;
        }
        text.remove_prefix(decoded->length);
        ++count;
    }
    return count;
}

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_white_space_end(std::string_view text) {
    while (!text.empty()) {
        const std::size_t start = last_code_point_start(text);
        const auto decoded = decode_first(text.substr(start));
        if (!decoded || !is_unicode_white_space(decoded->code_point)) {
            break;
        }
        text.remove_suffix(text.size() - start);
    }
    return text;
}

std::string_view trim_unicode_white_space(std::string_view text) {
    while (!text.empty()) {
        const auto decoded = decode_first(text);
        if (!decoded || !is_unicode_white_space(decoded->code_point)) {
            break;
        }
        text.remove_prefix(decoded->length);
    }
    return trim_unicode_white_space_end(text);
}

} // namespace zentrivo
