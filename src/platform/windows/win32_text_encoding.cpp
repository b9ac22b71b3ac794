/*
 * Converts between UTF-8 and UTF-16 by way of single code points. to_utf16 decodes one sequence at
 * a time and appends it as one or two units; to_utf8 joins surrogate pairs and appends one to four
 * bytes. Both replace ill-formed input while reading, so the append helpers receive only valid
 * code points and do no checking of their own.
 */
#include "platform/windows/win32_text_encoding.h"

#include <cstdint>

namespace zentrivo::windows {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

// Code points above U+FFFF are split into a surrogate pair. For U+1F600 the offset is 0xF600; its
// upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
void append_utf16(std::wstring& out, char32_t code_point) {
    if (code_point < 0x10000) {
        out.push_back(static_cast<wchar_t>(code_point));
        return;
    }
    code_point -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (code_point >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF)));
}

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Decodes one UTF-8 sequence at `index`, advancing it; a malformed sequence yields U+FFFD and
// advances past the first byte only, so decoding resynchronises on the next lead byte.
char32_t next_code_point(std::string_view utf8, std::size_t& index) {
    // The caller guarantees that index is inside the text; an empty view must not get here.
    const auto lead = static_cast<std::uint8_t>(utf8[index]);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    std::size_t length = 0;
    char32_t code_point = 0;
    // The smallest value that needs this sequence length, used below to reject overlong forms.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code_point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code_point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code_point = lead & 0x07, minimum = 0x10000;
    } else {
        ++index;
        return replacement_character;
    }
    // A sequence cut off by the end of the text is rejected before its missing bytes could be
    // read.
    if (index + length > utf8.size()) {
        ++index;
        return replacement_character;
    }
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC.
    for (std::size_t offset = 1; offset < length; ++offset) {
        const auto continuation = static_cast<std::uint8_t>(utf8[index + offset]);
        if ((continuation & 0xC0) != 0x80) {
            ++index;
            return replacement_character;
        }
        code_point = (code_point << 6) | (continuation & 0x3F);
    }
    // C0 80 decodes to 0, below its minimum of 0x80, so it is refused. Encoded surrogates and
    // values past U+10FFFF are no valid code points either.
    if (code_point < minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        ++index;
        return replacement_character;
    }
    index += length;
    return code_point;
}

} // namespace

std::wstring to_utf16(std::string_view utf8) {
    std::wstring out;
    // One byte never yields more than one unit (four bytes give two), so this reservation is
    // always enough.
    out.reserve(utf8.size());
    for (std::size_t index = 0; index < utf8.size();) {
        append_utf16(out, next_code_point(utf8, index));
    }
    return out;
}

std::string to_utf8(std::wstring_view utf16) {
    std::string out;
    // Only a starting size: a single unit can need three bytes.
    out.reserve(utf16.size());
    for (std::size_t index = 0; index < utf16.size(); ++index) {
        const auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(utf16[index]));
        if (is_high_surrogate(unit) && index + 1 < utf16.size()) {
            const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(utf16[index + 1]));
            if (is_low_surrogate(next)) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                // Steps over the low half; the loop's own increment steps over the high half.
                ++index;
                continue;
            }
        }
        // A high surrogate without its partner is replaced alone, and the unit after it is still
        // converted on its own.
        const bool lone_surrogate = is_high_surrogate(unit) || is_low_surrogate(unit);
        append_utf8(out, lone_surrogate ? replacement_character : unit);
    }
    return out;
}

} // namespace zentrivo::windows
