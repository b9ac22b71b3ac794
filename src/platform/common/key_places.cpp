/*
 * Names a key event by the place its scan code stands for, using one constant table that is
 * searched linearly. An event's place is looked up first; only when that finds nothing is the
 * layout's own code used, and it is masked if it collides with a code in the table.
 */
#include "platform/common/key_places.h"

#include <array>

namespace zentrivo {
namespace {

// The row order matters: us_key_labels copies characters index by index, so moving a row moves its
// label.
constexpr std::array<KeyPlace, 30> places = {{
    {0x10, 0x51, 'Q'}, {0x11, 0x57, 'W'}, {0x12, 0x45, 'E'}, {0x13, 0x52, 'R'}, {0x14, 0x54, 'T'},
    {0x15, 0x59, 'Y'}, {0x16, 0x55, 'U'}, {0x17, 0x49, 'I'}, {0x18, 0x4F, 'O'}, {0x19, 0x50, 'P'},
    {0x1E, 0x41, 'A'}, {0x1F, 0x53, 'S'}, {0x20, 0x44, 'D'}, {0x21, 0x46, 'F'}, {0x22, 0x47, 'G'},
    {0x23, 0x48, 'H'}, {0x24, 0x4A, 'J'}, {0x25, 0x4B, 'K'}, {0x26, 0x4C, 'L'}, {0x27, 0xBA, ';'},
    {0x2C, 0x5A, 'Z'}, {0x2D, 0x58, 'X'}, {0x2E, 0x43, 'C'}, {0x2F, 0x56, 'V'}, {0x30, 0x42, 'B'},
    {0x31, 0x4E, 'N'}, {0x32, 0x4D, 'M'}, {0x33, 0xBC, ','}, {0x34, 0xBE, '.'}, {0x35, 0xBF, '/'},
}};

} // namespace

std::span<const KeyPlace, 30> alphabet_key_places() {
    return places;
}

KeyLabels us_key_labels() {
    KeyLabels labels;
    for (std::size_t index = 0; index < places.size(); ++index) {
        labels[index] = std::string(1, places[index].character);
    }
    return labels;
}

std::optional<std::uint32_t> alphabet_virtual_key_at(std::uint32_t scan_code, bool extended) {
    if (extended) {
        return std::nullopt;
    }
    for (const KeyPlace& place : places) {
        if (place.scan_code == scan_code) {
            return place.virtual_key;
        }
    }
    return std::nullopt;
}

std::uint32_t virtual_key_outside_places(std::uint32_t layout_key) {
    for (const KeyPlace& place : places) {
        if (place.virtual_key == layout_key) {
            return UNNAMED_VIRTUAL_KEY;
        }
    }
    return layout_key;
}

std::uint32_t place_virtual_key(std::uint32_t scan_code, bool extended, std::uint32_t layout_key) {
    // Must come before the lookup: a made-up 0x51 would otherwise match Q's code below and turn
    // into 0xFF.
    if (scan_code == 0) {
        return layout_key;
    }
    if (const auto place = alphabet_virtual_key_at(scan_code, extended)) {
        return *place;
    }
    // Dvorak's "/" arrives with scan code 0x1A and code 0xBF: no place has 0x1A, but 0xBF belongs
    // to 0x35, so the result is 0xFF.
    return virtual_key_outside_places(layout_key);
}

} // namespace zentrivo
