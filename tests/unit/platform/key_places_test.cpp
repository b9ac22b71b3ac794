#include "platform/common/key_places.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "hook/overlay_key_payload.h"
#include "overlay/grid_geometry.h"

namespace zentrivo {
namespace {

// The places must spell the target alphabet, and each place's key must be named by the hook as
// the character the page matches: otherwise a place would select the wrong cell or nothing.
TEST(KeyPlaces, SpellTheTargetAlphabetAndNameEachKeyAsTheHookDoes) {
    std::string spelled;
    std::set<std::uint32_t> scan_codes;
    for (const KeyPlace& place : alphabet_key_places()) {
        spelled += place.character;
        scan_codes.insert(place.scan_code);
        const auto name = overlay_key_name(place.virtual_key);
        ASSERT_TRUE(name.has_value()) << place.character;
        EXPECT_EQ(*name, std::string(1, place.character));
    }
    EXPECT_EQ(spelled, TARGET_KEYS);
    EXPECT_EQ(scan_codes.size(), 30U);
}

struct Lookup {
    std::uint32_t scan_code;
    bool extended;
    std::optional<std::uint32_t> virtual_key;
};

TEST(KeyPlaces, FindsOnlyTheAlphabetKeys) {
    const Lookup cases[] = {
        {0x10, false, 0x51},         // Q, the first place
        {0x22, false, 0x47},         // G
        {0x27, false, 0xBA},         // ; on a US layout, M on a French one
        {0x35, false, 0xBF},         // /
        {0x35, true, std::nullopt},  // the keypad's divide shares the scan code
        {0x01, false, std::nullopt}, // Esc is named by its function, not here
        {0x02, false, std::nullopt}, // the digit row
        {0x1C, false, std::nullopt}, // Enter
        {0x39, false, std::nullopt}, // Space
        {0x56, false, std::nullopt}, // the ISO key beside the left Shift
        {0x1B5, false, std::nullopt},
    };
    for (const Lookup& entry : cases) {
        EXPECT_EQ(alphabet_virtual_key_at(entry.scan_code, entry.extended), entry.virtual_key)
            << std::hex << entry.scan_code;
    }
}

TEST(KeyPlaces, KeysOutsideThePlacesKeepTheirCodeUnlessItNamesAPlace) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0x1B, 0x1B},                // Esc
        {0x20, 0x20},                // Space
        {0x31, 0x31},                // a digit
        {0xA0, 0xA0},                // Left Shift
        {0xBF, UNNAMED_VIRTUAL_KEY}, // "/" where a US keyboard has "[" (Dvorak)
        {0x41, UNNAMED_VIRTUAL_KEY}, // a letter off the three rows
        {0xBA, UNNAMED_VIRTUAL_KEY},
    };
    for (const auto& [layout_key, heard] : cases) {
        EXPECT_EQ(virtual_key_outside_places(layout_key), heard) << std::hex << layout_key;
    }
}

// Windows reports each key with the layout's code and the scan code of its place.
TEST(KeyPlaces, AKeyEventIsNamedByItsPlace) {
    struct Event {
        std::uint32_t scan_code;
        bool extended;
        std::uint32_t layout_key;
        std::uint32_t heard;
    };
    const Event cases[] = {
        {0x10, false, 0x41, 0x51},                // AZERTY: A at the place of Q
        {0x27, false, 0x4D, 0xBA},                // AZERTY: M at the place of ;
        {0x35, false, 0xDF, 0xBF},                // AZERTY: ! (OEM 8) at the place of /
        {0x15, false, 0x5A, 0x59},                // QWERTZ: Z at the place of Y
        {0x35, true, 0x6F, 0x6F},                 // the keypad's divide stays itself
        {0x1A, false, 0xBF, UNNAMED_VIRTUAL_KEY}, // Dvorak: / at the place of [
        {0x01, false, 0x1B, 0x1B},                // Esc
        {0x2A, false, 0xA0, 0xA0},                // Left Shift
        {0x00, false, 0x41, 0x41}, // a program's key without a scan code keeps its code
    };
    for (const Event& e : cases) {
        EXPECT_EQ(place_virtual_key(e.scan_code, e.extended, e.layout_key), e.heard)
            << std::hex << e.scan_code << " " << e.layout_key;
    }
}

} // namespace
} // namespace zentrivo
