/*
 * Checks how three keys and a window rectangle become one screen point, first as plain arithmetic
 * and then through the preview that moves the pointer there. One table of selections serves both
 * levels, so the preview must land where the arithmetic says. The preview validates the keys, asks
 * for the window's size, then for its position, and finally sends the pointer move; a failure at
 * one stage ends it there. The fixture supplies a simulated shell and desktop whose answers and
 * failures the tests set.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app/grid_preview.h"
#include "overlay/grid_geometry.h"
#include "unit/support/pointer_overlay_fixture.h"

namespace zentrivo {
namespace {

using testing::PointerOverlayTest;

// A window rectangle, three keys and the screen point they must give, in the coordinates of the
// whole desktop.
struct Selection {
    Point origin;
    Size size;
    const char* keys; // region, target, precision
    Point expected;
};

// The worked values every implementation of the grid must reproduce, and the edges of its
// arithmetic: a zero height counts as one pixel, a zero width does not, sums saturate.
const Selection SELECTIONS[] = {
    {{0, 0}, {1920, 1080}, "AQQ", {10, 6}},
    {{0, 0}, {1920, 1080}, ";//", {1910, 1074}},
    {{0, 0}, {1920, 1080}, "GAZ", {778, 390}},
    {{-2560, 0}, {2560, 1440}, "JZL", {-806, 984}},
    {{1920, -200}, {1280, 1024}, "SWE", {2080, -160}},
    {{0, 0}, {900, 270}, "AQQ", {5, 2}},
    {{0, 0}, {1920, 0}, ";//", {1910, 1}},
    {{100, 50}, {0, 1080}, ";//", {100, 1124}},
    {{2147483000, 0}, {1920, 1080}, ";//", {2147483647, 1074}},
    {{0, 0}, {4294967295u, 1080}, ";//", {2147483647, 1074}},
};

// The key must be in the alphabet: find answers npos for a missing one, and the cast would turn
// that into a huge index.
std::uint32_t index_of(std::string_view alphabet, char key) {
    return static_cast<std::uint32_t>(alphabet.find(key));
}

TEST(GridGeometry, ResolvesEverySelectionToTheCentreOfItsSubCell) {
    // The region key picks one of 10 columns, the target key one of 30 rows, and the precision key
    // a sub-cell in 10 by 3. For "GAZ" on 1920 by 1080, the column is 4 * 10 + 0 = 40 of 100 and
    // the row 10 * 3 + 2 = 32 of 90. The centre is 40.5 * 19.2 = 777.6 and 32.5 * 12 = 390, giving
    // (778, 390).
    for (const Selection& s : SELECTIONS) {
        SCOPED_TRACE(s.keys);
        const Point point =
            resolve_grid_point(index_of(REGION_KEYS, s.keys[0]), index_of(TARGET_KEYS, s.keys[1]),
                               index_of(TARGET_KEYS, s.keys[2]), {s.origin, s.size});
        EXPECT_EQ(point, s.expected);
    }
}

TEST(GridGeometry, RoundsHalvesAwayFromZeroAndSaturates) {
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    // Halves go outward on both sides of zero, so -4.5 gives -5. Values outside the range stop at
    // its ends, and NaN, which has no nearest integer, gives 0.
    const std::pair<double, std::int32_t> cases[] = {
        {4.5, 5},
        {-4.5, -5},
        {1.5, 2},
        {2.4999, 2},
        {-0.4, 0},
        {1e300, max},
        {-1e300, min},
        {std::numeric_limits<double>::infinity(), max},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(round_to_int32(value), expected) << value;
    }
}

TEST(GridGeometry, AlphabetsAreTheKeyboardRowsInOrder) {
    EXPECT_EQ(REGION_KEYS.size(), 10u);
    EXPECT_EQ(TARGET_KEYS.size(), 30u);
    // The region row is also the middle row of the target keys, so the same letter has two
    // indexes: ";" is 9 as a region and 19 as a target.
    EXPECT_EQ(TARGET_KEYS.substr(10, 10), REGION_KEYS);
}

class GridPreview : public PointerOverlayTest {
protected:
    // The desktop is made wide enough for windows at negative coordinates, such as the one at x =
    // -2560.
    void place_overlay(Point origin, Size size) {
        overlay().position = origin;
        overlay().size = size;
        world().virtual_desktop_override = VirtualDesktop{-4000, -4000, 12000, 12000};
    }
    // Splits by bytes and hands over all that follows the second as the precision key. The string
    // needs at least two characters, or substr throws.
    Status preview(const std::string& keys) {
        return preview_grid_selection(app, "overlay", keys.substr(0, 1), keys.substr(1, 1),
                                      keys.substr(2));
    }
};

TEST_F(GridPreview, MovesThePointerOntoTheResolvedPoint) {
    for (const Selection& s : SELECTIONS) {
        // Leaves out the two rows that test saturation, with origin 2147483000 and width
        // 4294967295.
        if (s.size.width > 10000 || s.origin.x > 10000) {
            continue; // Far outside any desktop the sim can map back to a pixel.
        }
        SCOPED_TRACE(s.keys);
        place_overlay(s.origin, s.size);
        ASSERT_TRUE(preview(s.keys).ok());
        EXPECT_EQ(inputs().size(), 1u);
        EXPECT_EQ(world().pointer.x, s.expected.x);
        EXPECT_EQ(world().pointer.y, s.expected.y);
    }
}

TEST_F(GridPreview, RefusesKeysOutsideTheAlphabetsInOrderWithoutMoving) {
    place_overlay({0, 0}, {1920, 1080});
    // The first bad key names the error: "1!!" is wrong in all three places and reports the
    // region. "Q;;" fails there too, as Q is a target key but not a region key, and lower case is
    // refused throughout.
    const std::pair<std::string, std::string> cases[] = {
        {"aqq", "invalid region key"},    {"Q;;", "invalid region key"},
        {"1!!", "invalid region key"},    {"AaQ", "invalid target key"},
        {"A1Q", "invalid target key"},    {"AQ1", "invalid precision key"},
        {"AQq", "invalid precision key"},
    };
    for (const auto& [keys, error] : cases) {
        const Status previewed = preview(keys);
        ASSERT_FALSE(previewed.ok()) << keys;
        EXPECT_EQ(previewed.error(), error) << keys;
    }
    // One character in UTF-8 but two bytes, so it goes in directly rather than through preview,
    // which would split it.
    const Status multibyte = preview_grid_selection(app, "overlay", "\xc3\x84", "Q", "Q");
    EXPECT_EQ(multibyte.error(), "invalid region key");
    // Bad keys are turned away before the window is asked for anything.
    EXPECT_TRUE(shell().queries.empty());
    EXPECT_TRUE(inputs().empty());
}

TEST_F(GridPreview, SameCharacterMayServeAsTargetAndPrecisionKey) {
    place_overlay({0, 0}, {1920, 1080});
    EXPECT_TRUE(preview(";;;").ok());
    EXPECT_TRUE(preview("AQQ").ok());
    EXPECT_EQ(inputs().size(), 2u);
}

TEST_F(GridPreview, AsksForTheSizeBeforeThePositionAndStopsAtAFailure) {
    place_overlay({0, 0}, {1920, 1080});
    shell().failing_queries["inner_size"] = "size query refused";
    EXPECT_EQ(preview("AQQ").error(), "size query refused");
    EXPECT_EQ(shell().queries, (std::vector<std::string>{"inner_size"}));

    shell().queries.clear();
    // Replaces the whole map, so the size query works again and the position query is reached.
    shell().failing_queries = {{"outer_position", "position query refused"}};
    EXPECT_EQ(preview("AQQ").error(), "position query refused");
    EXPECT_EQ(shell().queries, (std::vector<std::string>{"inner_size", "outer_position"}));
    EXPECT_TRUE(inputs().empty());
}

TEST_F(GridPreview, ACallingWindowThatIsGoneIsReportedByTheShell) {
    EXPECT_EQ(preview_grid_selection(app, "settings", "A", "Q", "Q").error(),
              "window not found: settings");
    EXPECT_TRUE(inputs().empty());
}

TEST_F(GridPreview, PassesOnTheFailuresOfThePointerMove) {
    place_overlay({0, 0}, {1920, 1080});
    world().virtual_desktop_override = VirtualDesktop{0, 0, 1, 1080};
    EXPECT_EQ(preview("AQQ").error(), "Windows reported an invalid virtual desktop");
    // Back to the default desktop, so the next error can come from the sending step alone.
    world().virtual_desktop_override.reset();
    world().failures["send_input"] = 5;
    EXPECT_EQ(preview("AQQ").error(), "SendInput failed: Access is denied. (os error 5)");
    EXPECT_TRUE(inputs().empty());
    // The pointer is still where the fixture put it.
    EXPECT_EQ(world().pointer.x, 960);
}

} // namespace
} // namespace zentrivo
