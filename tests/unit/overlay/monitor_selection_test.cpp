/*
 * Checks how the overlay window is laid over a monitor: the one under the pointer when it opens,
 * or the neighbour to the left or right when it is switched. Both paths query the shell first,
 * then move the window, then resize it, and stop at the first failure without undoing what is
 * done. A rule on top decides whether an opening places the window at all, with overlay_placed in
 * the application state recording that the first placement was claimed. The fixture holds the
 * simulated monitors, pointer and window and records queries and effects for comparison.
 */
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "overlay/monitor_geometry.h"
#include "overlay/monitor_placement.h"
#include "overlay/monitor_switching.h"
#include "unit/support/pointer_overlay_fixture.h"

namespace zentrivo {
namespace {

using testing::monitor_at;
using testing::PointerOverlayTest;

// Position and size in one value, so a test can compare the whole window at once through the
// defaulted equality.
struct Rect {
    std::int32_t x, y;
    std::uint32_t width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Lets failed comparisons and the trace of the switching test show a readable rectangle.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ") " << r.width << "x" << r.height;
}

Monitor monitor_of(Rect r) {
    return monitor_at(r.x, r.y, r.width, r.height);
}

// The horizontal centres of these four are 960, -1280, 2560 and 960. The last equals the first,
// which the test of ties needs.
constexpr Rect PRIMARY{0, 0, 1920, 1080};
// Starts above the primary and reaches down to the same bottom edge: -360 + 1440 = 1080.
constexpr Rect LEFT_OF_PRIMARY{-2560, -360, 2560, 1440};
constexpr Rect RIGHT_OF_PRIMARY{1920, 0, 1280, 1024};
constexpr Rect ABOVE_PRIMARY{0, -1080, 1920, 1080};

TEST(MonitorGeometry, HorizontalCentreHalvesTheSignedWidthTowardZero) {
    struct Case {
        std::int32_t x;
        std::uint32_t width;
        std::int64_t centre;
    };
    // The width is read as signed and its half is cut toward zero: -5 with width 3 gives -5 + 1 =
    // -4. The last row gives 2147483647 + 1, which needs the 64-bit result.
    const Case cases[] = {
        {-1920, 1920, -960},         {0, 1919, 959}, {-5, 3, -4}, {0, 0, 0},
        {0, 4294967295u, 0},  // a width of -1 halves to 0
        {10, 4294967293u, 9}, // -3 halves to -1
        {2147483647, 2, 2147483648},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(horizontal_centre({c.x, 0}, {c.width, 1}), c.centre) << c.x << " " << c.width;
    }
}

class MonitorSelection : public PointerOverlayTest {
protected:
    Rect overlay_rect() {
        return {overlay().position.x, overlay().position.y, overlay().size.width,
                overlay().size.height};
    }
    // Writes the simulated window directly, so preparing a test leaves no effects behind to be
    // counted.
    void put_overlay(Rect r) {
        overlay().position = {r.x, r.y};
        overlay().size = {r.width, r.height};
    }
    void put_pointer(double x, double y) { world().pointer = {x, y}; }
};

TEST_F(MonitorSelection, CoversTheFullRectangleOfTheMonitorUnderThePointer) {
    set_monitors({monitor_of(PRIMARY), monitor_of(LEFT_OF_PRIMARY), monitor_of(RIGHT_OF_PRIMARY)});
    struct Case {
        PointF pointer;
        Rect expected;
    };
    // Right and bottom edges lie outside a monitor: x = 1919.99 is still the primary and 1920.9
    // the right one. On the left monitor y = 1079 is the last full pixel row, as -360 + 1440 =
    // 1080.
    const Case cases[] = {
        {{960, 540}, PRIMARY},
        {{-1, 0}, LEFT_OF_PRIMARY},
        {{-2560, 1079}, LEFT_OF_PRIMARY},
        {{1920.9, 1023.5}, RIGHT_OF_PRIMARY},
        {{1919.99, 0}, PRIMARY},
        {{2500, 1050}, PRIMARY}, // below the right monitor: on none, so the primary
        {{-1e12, 0}, PRIMARY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pointer.x << ", " << c.pointer.y);
        put_pointer(c.pointer.x, c.pointer.y);
        // A rectangle no monitor has, so a placement that did nothing cannot pass on the result of
        // the case before.
        put_overlay({7, 7, 7, 7});
        ASSERT_TRUE(place_on_pointer_monitor(displays(), shell(), "overlay").ok());
        EXPECT_EQ(overlay_rect(), c.expected);
        // The position comes before the size, and each is set once.
        EXPECT_EQ(summary(), (std::vector<std::string>{"overlay position", "overlay size"}));
    }
}

TEST_F(MonitorSelection, IgnoresTheWorkAreaSoTheTaskbarIsCovered) {
    // Makes sure the work area really is shorter than the monitor; otherwise the check below could
    // not tell the two apart.
    ASSERT_EQ(world().monitors[0].work_area_size.height, 1040u);
    ASSERT_TRUE(place_on_pointer_monitor(displays(), shell(), "overlay").ok());
    EXPECT_EQ(overlay_rect(), (Rect{0, 0, 1920, 1080}));
}

TEST_F(MonitorSelection, AsksForThePrimaryMonitorEveryTimeAndReportsItsFailure) {
    ASSERT_TRUE(place_on_pointer_monitor(displays(), shell(), "overlay").ok());
    // The primary monitor is asked for even when the pointer's monitor was found, so its failure
    // below stops the placement before the window moves.
    EXPECT_EQ(shell().queries, (std::vector<std::string>{"cursor_position", "monitor_from_point",
                                                         "primary_monitor"}));
    (void)effects();
    put_overlay({7, 7, 7, 7});
    shell().failing_queries["primary_monitor"] = "no answer from the display driver";
    EXPECT_EQ(place_on_pointer_monitor(displays(), shell(), "overlay").error(),
              "no answer from the display driver");
    EXPECT_EQ(overlay_rect(), (Rect{7, 7, 7, 7}));
    EXPECT_TRUE(effects().empty());
}

TEST_F(MonitorSelection, StopsAtTheFirstFailingQuery) {
    for (const std::string failing : {"cursor_position", "monitor_from_point"}) {
        shell().queries.clear();
        shell().failing_queries = {{failing, failing + " refused"}};
        EXPECT_EQ(place_on_pointer_monitor(displays(), shell(), "overlay").error(),
                  failing + " refused");
        // The failing query is the last one asked, so nothing further was tried after it.
        EXPECT_EQ(shell().queries.back(), failing);
    }
    EXPECT_TRUE(effects().empty());
}

TEST_F(MonitorSelection, WithoutAnyMonitorNothingMoves) {
    set_monitors({}, std::nullopt);
    put_overlay({7, 7, 7, 7});
    EXPECT_EQ(place_on_pointer_monitor(displays(), shell(), "overlay").error(),
              "asset not found: No monitor available");
    // Now there is a monitor, but the pointer at (-50, -50) is on none and no primary is named to
    // fall back on.
    set_monitors({monitor_of(PRIMARY)}, std::nullopt);
    put_pointer(-50, -50);
    EXPECT_EQ(place_on_pointer_monitor(displays(), shell(), "overlay").error(),
              "asset not found: No monitor available");
    EXPECT_EQ(overlay_rect(), (Rect{7, 7, 7, 7}));
    EXPECT_TRUE(effects().empty());
}

TEST_F(MonitorSelection, AFailedMoveKeepsTheSizeAndAFailedResizeKeepsTheMove) {
    set_monitors({monitor_of(PRIMARY), monitor_of(LEFT_OF_PRIMARY)});
    put_pointer(-100, 0);
    put_overlay(PRIMARY);
    // The move fails first, so the resize is not attempted and the window keeps its full old
    // rectangle.
    world().failures["window_position"] = 1400;
    EXPECT_EQ(place_on_pointer_monitor(displays(), shell(), "overlay").error(),
              "Invalid window handle. (os error 1400)");
    EXPECT_EQ(overlay_rect(), PRIMARY);

    // Assigning the map also removes the failure of the move, so only the resize fails now.
    world().failures = {{"window_size", 1400}};
    EXPECT_EQ(place_on_pointer_monitor(displays(), shell(), "overlay").error(),
              "Invalid window handle. (os error 1400)");
    // The origin of the left monitor with the size of the primary: the finished move is not taken
    // back.
    EXPECT_EQ(overlay_rect(), (Rect{-2560, -360, 1920, 1080}));
}

TEST_F(MonitorSelection, FollowingThePointerPlacesAtEveryOpening) {
    set_monitors({monitor_of(PRIMARY), monitor_of(LEFT_OF_PRIMARY)});
    put_pointer(-100, 0);
    ASSERT_TRUE(
        apply_placement_rule(displays(), app.shell(), app.state().overlay_placed, "overlay", true)
            .ok());
    EXPECT_EQ(overlay_rect(), LEFT_OF_PRIMARY);
    put_pointer(100, 0);
    ASSERT_TRUE(
        apply_placement_rule(displays(), app.shell(), app.state().overlay_placed, "overlay", true)
            .ok());
    EXPECT_EQ(overlay_rect(), PRIMARY);
    // Following does not claim the first placement, so the flag stays false after two openings.
    EXPECT_FALSE(flags().overlay_placed);
}

TEST_F(MonitorSelection, NotFollowingPlacesOnlyAtTheFirstOpening) {
    set_monitors({monitor_of(PRIMARY), monitor_of(LEFT_OF_PRIMARY)});
    put_pointer(-100, 0);
    ASSERT_TRUE(
        apply_placement_rule(displays(), app.shell(), app.state().overlay_placed, "overlay", false)
            .ok());
    EXPECT_EQ(overlay_rect(), LEFT_OF_PRIMARY);
    // The first opening sets the flag, which makes the next one leave the window alone although
    // the pointer has changed monitors.
    EXPECT_TRUE(flags().overlay_placed);
    (void)effects();
    put_pointer(100, 0);
    ASSERT_TRUE(
        apply_placement_rule(displays(), app.shell(), app.state().overlay_placed, "overlay", false)
            .ok());
    EXPECT_EQ(overlay_rect(), LEFT_OF_PRIMARY);
    EXPECT_TRUE(effects().empty());
}

TEST_F(MonitorSelection, AFailedFirstPlacementIsNotRetried) {
    set_monitors({}, std::nullopt);
    EXPECT_EQ(
        apply_placement_rule(displays(), app.shell(), app.state().overlay_placed, "overlay", false)
            .error(),
        "asset not found: No monitor available");
    // The claim is made even though the placement failed. The opening after it therefore succeeds
    // without placing anything, even with a monitor present again.
    EXPECT_TRUE(flags().overlay_placed);
    set_monitors({monitor_of(PRIMARY)});
    EXPECT_TRUE(
        apply_placement_rule(displays(), app.shell(), app.state().overlay_placed, "overlay", false)
            .ok());
    EXPECT_TRUE(effects().empty());
}

// Window work belongs to the main thread, so openings asked for on two threads at once are
// posted there and meet the claim one after the other.
TEST_F(MonitorSelection, TwoOpeningsPostedFromTwoThreadsClaimTheFirstPlacementOnce) {
    // Only posts the work; the rule and its flag are not touched on the calling thread.
    const auto open = [this] {
        shell().post_to_main([this] {
            (void)apply_placement_rule(displays(), app.shell(), app.state().overlay_placed,
                                       "overlay", false);
        });
    };
    std::thread first(open);
    std::thread second(open);
    // Both threads must have finished posting before the tasks run, or one opening could be
    // missed.
    first.join();
    second.join();
    EXPECT_TRUE(effects().empty()) << "nothing is placed off the main thread";
    world().run_main_tasks();
    // Two tasks ran but one position and one size were set: the second found the first placement
    // already claimed.
    EXPECT_EQ(summary(), (std::vector<std::string>{"overlay position", "overlay size"}));
}

// Switching: three monitors enumerated out of left-to-right order, so only the sort by centre
// can find the neighbours.
struct Switch {
    Rect from;
    // Only the sign counts: below zero goes left, zero and above go right.
    std::int32_t direction;
    Rect expected;
};

TEST_F(MonitorSelection, SwitchesToTheNearestCentreOnEachSideWithoutWrapping) {
    // The last argument is the index of the primary monitor in the list.
    set_monitors({monitor_of(RIGHT_OF_PRIMARY), monitor_of(PRIMARY), monitor_of(LEFT_OF_PRIMARY)},
                 1);
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    // The smallest and largest integers act like -1 and 1, so the value must not be used as a step
    // count or negated.
    const Switch cases[] = {
        {PRIMARY, -1, LEFT_OF_PRIMARY},
        {PRIMARY, 1, RIGHT_OF_PRIMARY},
        {PRIMARY, 0, RIGHT_OF_PRIMARY},
        {PRIMARY, min, LEFT_OF_PRIMARY},
        {PRIMARY, max, RIGHT_OF_PRIMARY},
        {LEFT_OF_PRIMARY, 1, PRIMARY},
        {RIGHT_OF_PRIMARY, -1, PRIMARY},
        {RIGHT_OF_PRIMARY, 1, RIGHT_OF_PRIMARY},
        {LEFT_OF_PRIMARY, -1, LEFT_OF_PRIMARY},
        // A window off every monitor still has a centre to compare with.
        {{5000, 0, 100, 100}, -1, RIGHT_OF_PRIMARY},
        {{-9000, 0, 100, 100}, 1, LEFT_OF_PRIMARY},
    };
    for (const Switch& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " direction " << c.direction);
        put_overlay(c.from);
        ASSERT_TRUE(switch_overlay_monitor(displays(), shell(), "overlay", c.direction).ok());
        EXPECT_EQ(overlay_rect(), c.expected);
        const auto done = summary();
        // Without a neighbour on that side the call still succeeds, but the window is not even set
        // to its own rectangle again.
        if (c.expected == c.from) {
            EXPECT_TRUE(done.empty());
        } else {
            EXPECT_EQ(done, (std::vector<std::string>{"overlay position", "overlay size"}));
        }
    }
    // Switching places a hidden window without showing it.
    EXPECT_FALSE(overlay().visible);
}

TEST_F(MonitorSelection, MonitorsWithEqualCentresAreNeverNeighbours) {
    // Its centre is 1920 + 960 = 2880, against 960 for both stacked monitors.
    const Rect right{1920, 0, 1920, 1080};
    set_monitors({monitor_of(PRIMARY), monitor_of(ABOVE_PRIMARY), monitor_of(right)});
    for (const std::int32_t direction : {-1, 1}) {
        put_overlay(PRIMARY);
        ASSERT_TRUE(switch_overlay_monitor(displays(), shell(), "overlay", direction).ok());
        // Going left, no centre is below 960, so the window stays. Going right, the equal centre
        // of the upper monitor is passed over and 2880 is the next.
        EXPECT_EQ(overlay_rect(), direction < 0 ? PRIMARY : right);
        put_overlay(ABOVE_PRIMARY);
        ASSERT_TRUE(switch_overlay_monitor(displays(), shell(), "overlay", -1).ok());
        EXPECT_EQ(overlay_rect(), ABOVE_PRIMARY);
    }
    // Going left from the right monitor, the stacked pair ties; the later one in enumeration
    // order is the last whose centre is smaller.
    put_overlay(right);
    ASSERT_TRUE(switch_overlay_monitor(displays(), shell(), "overlay", -1).ok());
    EXPECT_EQ(overlay_rect(), ABOVE_PRIMARY);
    // The same monitors with the stacked pair swapped, so the tie now goes to the primary.
    set_monitors({monitor_of(ABOVE_PRIMARY), monitor_of(PRIMARY), monitor_of(right)}, 1);
    put_overlay(right);
    ASSERT_TRUE(switch_overlay_monitor(displays(), shell(), "overlay", -1).ok());
    EXPECT_EQ(overlay_rect(), PRIMARY);
}

TEST_F(MonitorSelection, WithOneMonitorSwitchingChangesNothing) {
    put_overlay(PRIMARY);
    for (const std::int32_t direction : {-1, 0, 1}) {
        ASSERT_TRUE(switch_overlay_monitor(displays(), shell(), "overlay", direction).ok());
    }
    EXPECT_EQ(overlay_rect(), PRIMARY);
    EXPECT_TRUE(effects().empty());
    // One query per direction: with a single monitor the window is not asked for its position or
    // size.
    EXPECT_EQ(shell().queries, (std::vector<std::string>(3, "available_monitors")));
}

TEST_F(MonitorSelection, SwitchingReportsEachFailureAndKeepsWhatWasDone) {
    set_monitors({monitor_of(PRIMARY), monitor_of(RIGHT_OF_PRIMARY)});
    put_overlay(PRIMARY);
    for (const std::string failing : {"available_monitors", "outer_position", "inner_size"}) {
        shell().queries.clear();
        shell().failing_queries = {{failing, failing + " refused"}};
        EXPECT_EQ(switch_overlay_monitor(displays(), shell(), "overlay", 1).error(),
                  failing + " refused");
        EXPECT_EQ(shell().queries.back(), failing);
    }
    // The list is cleared at the start of each round, so this is the full order of the last one,
    // in which only the size query failed.
    EXPECT_EQ(shell().queries,
              (std::vector<std::string>{"available_monitors", "outer_position", "inner_size"}));
    shell().failing_queries.clear();

    world().failures = {{"window_position", 1400}};
    EXPECT_EQ(switch_overlay_monitor(displays(), shell(), "overlay", 1).error(),
              "Invalid window handle. (os error 1400)");
    EXPECT_EQ(overlay_rect(), PRIMARY);
    world().failures = {{"window_size", 1400}};
    EXPECT_EQ(switch_overlay_monitor(displays(), shell(), "overlay", 1).error(),
              "Invalid window handle. (os error 1400)");
    // The new origin with the old width of 1920, not the 1280 of the right monitor, because the
    // move stays when the resize fails.
    EXPECT_EQ(overlay_rect(), (Rect{1920, 0, 1920, 1080}));
}

} // namespace
} // namespace zentrivo
