/*
 * Follows the pointer commands from call to recorded effect: hiding the overlay, waiting, sending
 * mouse input and, where the mode asks for it, showing the overlay again. The tests compare the
 * whole ordered list of effects, because input sent before the overlay is gone would land on the
 * overlay. Failures are injected at single steps to show which later steps are skipped and what
 * the flags say afterwards. The last test drives the wheel through a sink of its own, without an
 * application.
 */
#include <limits>

#include <gtest/gtest.h>

#include "app/free_cursor_actions.h"
#include "app/grid_mouse_action.h"
#include "app/grid_preview.h"
#include "app/overlay_cancel.h"
#include "overlay/overlay_window.h"
#include "platform/win32_model/send_input_events.h"
#include "pointer/free_cursor.h"
#include "pointer/mouse_actions.h"
#include "unit/support/pointer_overlay_fixture.h"

namespace zentrivo {
namespace {

using testing::PointerOverlayTest;
using Inputs = std::vector<std::vector<std::int64_t>>;
using Lines = std::vector<std::string>;

// The full trace of showing the overlay, in order. Tests append it wherever a command is expected
// to reopen the overlay, so a change in show_overlay is recorded here once.
const Lines SHOWN = {
    "overlay position", "overlay size",    "overlay focusable",  "overlay ignore_cursor",
    "overlay show",     "overlay topmost", "emit overlay-reset",
};

Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const std::string ACCESS_DENIED = "SendInput failed: Access is denied. (os error 5)";

// Starts every test with the overlay shown, as the page that calls these commands sees it.
class PointerCommands : public PointerOverlayTest {
protected:
    // EXPECT is used because a gtest ASSERT cannot stand in a constructor. The effects of showing
    // are discarded, so each test's summary begins with its own command.
    PointerCommands() {
        EXPECT_TRUE(show_overlay(app.overlay()).ok());
        (void)effects();
    }
};

TEST_F(PointerCommands, AClickHidesWaitsActsAndLeavesTheOverlayHidden) {
    ASSERT_TRUE(perform_mouse_action(app, "left").ok());
    // Inputs 2 and 4 are the left button going down and up. The 35 ms wait stands between the hide
    // and the first input.
    EXPECT_EQ(summary(), (Lines{"overlay hide", "wait 35", "input 2", "input 4"}));
    EXPECT_FALSE(overlay().visible);
    EXPECT_FALSE(flags().overlay_active);
}

TEST_F(PointerCommands, ContinuousModeReopensAtOnceAfterTheAction) {
    write_settings({{"continuous_mode", true}});
    ASSERT_TRUE(perform_mouse_action(app, "move").ok());
    // The action "move" sends no input, so the list goes from the wait straight to the reopening.
    EXPECT_EQ(summary(), concat({{"overlay hide", "wait 35"}, SHOWN}));
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(flags().overlay_active);
}

TEST_F(PointerCommands, AnUnknownActionChangesNothing) {
    for (const char* text : {"Left", "", "click"}) {
        EXPECT_EQ(perform_mouse_action(app, text).error(), "unknown mouse action");
        EXPECT_EQ(perform_free_mouse_action(app, text).error(), "unknown mouse action");
    }
    // The action name is checked before the overlay is hidden, so a misspelt one leaves the screen
    // as it was. Matching is case-sensitive: "Left" is unknown while "left" works.
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(flags().overlay_active);
}

TEST_F(PointerCommands, AFailedHideSendsNoInput) {
    world().failures["window_hide"] = 1400;
    EXPECT_EQ(perform_mouse_action(app, "left").error(), "Invalid window handle. (os error 1400)");
    EXPECT_EQ(perform_free_mouse_action(app, "left").error(),
              "Invalid window handle. (os error 1400)");
    EXPECT_EQ(scroll_free(app, 120, 0).error(), "Invalid window handle. (os error 1400)");
    EXPECT_TRUE(effects().empty());
    // The overlay counts as inactive even though its window could not be hidden, so the flag is
    // cleared whatever the hide returns.
    EXPECT_FALSE(flags().overlay_active);
}

TEST_F(PointerCommands, ARefusedInjectionLeavesTheOverlayHiddenEvenInContinuousMode) {
    write_settings({{"continuous_mode", true}});
    world().failures["send_input"] = 5;
    EXPECT_EQ(perform_mouse_action(app, "right").error(), ACCESS_DENIED);
    // The list ends after the wait: the refused input is not recorded, and the reopening that
    // continuous mode would bring is skipped.
    EXPECT_EQ(summary(), (Lines{"overlay hide", "wait 35"}));
    EXPECT_FALSE(overlay().visible);
    EXPECT_FALSE(flags().overlay_active);
}

TEST_F(PointerCommands, AFailedReopeningIsReportedAfterTheAction) {
    write_settings({{"continuous_mode", true}});
    world().failures["window_show"] = 5;
    EXPECT_EQ(perform_mouse_action(app, "left").error(), "Access is denied. (os error 5)");
    // The click was already sent when the reopening failed. The error therefore does not mean that
    // the action was not carried out.
    EXPECT_EQ(inputs(), (Inputs{{send_input_flags::left_down, 0, 0, 0},
                                {send_input_flags::left_up, 0, 0, 0}}));
    EXPECT_FALSE(flags().overlay_active);
}

TEST_F(PointerCommands, ADragRunsFromOneSelectionToTheNext) {
    world().virtual_desktop_override = VirtualDesktop{0, 0, 1920, 1080};
    overlay().position = {0, 0};
    overlay().size = {1920, 1080};
    ASSERT_TRUE(preview_grid_selection(app, "overlay", "A", "Q", "Q").ok());
    ASSERT_TRUE(perform_mouse_action(app, "down").ok());
    EXPECT_TRUE(world().left_button_down);
    // The first action hid the overlay, so it is shown again before the second selection. The
    // button stays down in between, and that is what makes this a drag.
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    ASSERT_TRUE(preview_grid_selection(app, "overlay", ";", "/", "/").ok());
    ASSERT_TRUE(perform_mouse_action(app, "up").ok());
    const Inputs done = inputs();
    // Two inputs come from moving to the selections and two from the button, so the button events
    // sit at indexes 1 and 3.
    ASSERT_EQ(done.size(), 4u);
    EXPECT_EQ(done[1], (std::vector<std::int64_t>{send_input_flags::left_down, 0, 0, 0}));
    EXPECT_EQ(done[3], (std::vector<std::int64_t>{send_input_flags::left_up, 0, 0, 0}));
    EXPECT_FALSE(world().left_button_down);
    // The last cell mirrors the first: A, Q, Q lies 10, 6 from the top left corner, and this one
    // lies 10, 6 from the bottom right, at 1920 - 10 and 1080 - 6.
    EXPECT_EQ(world().pointer.x, 1910);
    EXPECT_EQ(world().pointer.y, 1074);
}

TEST_F(PointerCommands, RelativeMovesAreClampedAndTouchNoWindow) {
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t dx, dy;
        Inputs expected;
    };
    // Each axis is limited to the range -100 to 100 by itself, so 250, -250 becomes 100, -100 and
    // -101, 100 changes only in x. A move of 0, 0 sends nothing at all, and the int32 extremes
    // must not overflow on the way.
    const Case cases[] = {
        {0, 0, {}},
        {250, -250, {{1, 100, -100, 0}}},
        {0, 3, {{1, 0, 3, 0}}},
        {-101, 100, {{1, -100, 100, 0}}},
        {min, max, {{1, -100, 100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        const PointF before = world().pointer;
        ASSERT_TRUE(move_pointer_relative(app.mouse(), c.dx, c.dy).ok());
        const auto done = effects();
        EXPECT_EQ(inputs_of(done), c.expected);
        EXPECT_EQ(done.size(), c.expected.size()); // nothing but the input itself
        // The second item of a recorded input is the horizontal distance after limiting, so the
        // pointer is checked against what was sent and not against what was asked for.
        const auto moved_x = c.expected.empty() ? 0 : c.expected[0][1];
        EXPECT_EQ(world().pointer.x, before.x + static_cast<double>(moved_x));
    }
    EXPECT_TRUE(flags().overlay_active);
    world().failures["send_input"] = 5;
    EXPECT_EQ(move_pointer_relative(app.mouse(), 1, 1).error(), ACCESS_DENIED);
}

TEST_F(PointerCommands, FreeCursorClickHidesActsWaitsAndReenters) {
    ASSERT_TRUE(perform_free_mouse_action(app, "double").ok());
    // A double click is two down and up pairs. Unlike the grid action, this one waits another 20
    // ms before the overlay returns, and the final event puts the page back into free cursor mode.
    EXPECT_EQ(summary(), concat({{"overlay hide", "wait 35", "input 2", "input 4", "input 2",
                                  "input 4", "wait 20"},
                                 SHOWN,
                                 {"emit enter-free-cursor"}}));
    EXPECT_TRUE(flags().overlay_active);
}

TEST_F(PointerCommands, FreeCursorDownHoldsUntilTheCancel) {
    ASSERT_TRUE(perform_free_mouse_action(app, "down").ok());
    EXPECT_TRUE(flags().left_button_held);
    EXPECT_TRUE(flags().overlay_active);
    (void)effects();
    ASSERT_TRUE(cancel_overlay(app).ok());
    // The held button is released before the overlay is hidden, so cancelling never leaves the
    // mouse dragging.
    EXPECT_EQ(summary(), (Lines{"input 4", "overlay hide"}));
    EXPECT_FALSE(world().left_button_down);
}

TEST_F(PointerCommands, FreeCursorFailuresLeaveTheOverlayHidden) {
    world().failures["send_input"] = 5;
    EXPECT_EQ(perform_free_mouse_action(app, "left").error(), ACCESS_DENIED);
    EXPECT_EQ(summary(), (Lines{"overlay hide", "wait 35"}));
    EXPECT_EQ(scroll_free(app, 120, 0).error(), ACCESS_DENIED);
    EXPECT_EQ(summary(), (Lines{"overlay hide", "wait 25"}));
    EXPECT_FALSE(overlay().visible);
    EXPECT_FALSE(flags().overlay_active);

    // Assigning a new map also removes the send_input failure. Input works again and only the
    // event to the page fails, which is still reported to the caller.
    world().failures = {{"emit", 5}};
    EXPECT_EQ(perform_free_mouse_action(app, "move").error(), "Access is denied. (os error 5)");
    EXPECT_EQ(scroll_free(app, 0, 0).error(), "Access is denied. (os error 5)");
}

TEST_F(PointerCommands, ScrollingInFreeCursorModeClampsEachAxis) {
    struct Case {
        std::int32_t vertical, horizontal;
        Inputs expected;
    };
    // Each axis is limited to 1200 either way and sent as its own event, vertical (0x0800) before
    // horizontal (0x1000). An axis of 0 sends nothing, so 0, 0 only hides and reopens the overlay.
    const Case cases[] = {
        {0, 0, {}},
        {5000, 0, {{0x0800, 0, 0, 1200}}},
        {120, -120, {{0x0800, 0, 0, 120}, {0x1000, 0, 0, -120}}},
        {0, -5000, {{0x1000, 0, 0, -1200}}},
        {std::numeric_limits<std::int32_t>::min(), 30, {{0x0800, 0, 0, -1200}, {0x1000, 0, 0, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.vertical << ", " << c.horizontal);
        // Every successful scroll ends with the overlay shown again, so the next case starts from
        // the same state without any set-up.
        ASSERT_TRUE(scroll_free(app, c.vertical, c.horizontal).ok());
        const auto done = effects();
        EXPECT_EQ(inputs_of(done), c.expected);
        Lines expected_lines = {"overlay hide", "wait 25"};
        for (const auto& input : c.expected) {
            expected_lines.push_back("input " + std::to_string(input[0]));
        }
        EXPECT_EQ(summary_of(done), concat({expected_lines, SHOWN, {"emit enter-free-cursor"}}));
    }
}

TEST_F(PointerCommands, ScrollingAloneLeavesTheOverlayAsItWas) {
    ASSERT_TRUE(scroll_wheel(app.mouse(), -240, 0).ok());
    // 2048 is 0x0800, the vertical wheel event. There is no hide and no wait here, unlike
    // scroll_free.
    EXPECT_EQ(summary(), (Lines{"input 2048"}));
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(flags().overlay_active);
}

// Fails the first submission only, to show that a refused vertical event skips the other axis.
class RefuseFirstSink final : public MouseInputSink {
public:
    int sent = 0;
    Status move_to(Point) noexcept override { return answer(); }
    Status move_by(std::int32_t, std::int32_t) noexcept override { return answer(); }
    Status press(MouseButton) noexcept override { return answer(); }
    Status release(MouseButton) noexcept override { return answer(); }
    Status turn_wheel(WheelAxis, std::int32_t) noexcept override { return answer(); }

private:
    // The counter goes up before the comparison, so the first call of whichever kind fails and
    // later ones succeed. sent therefore also counts refused calls.
    Status answer() { return ++sent == 1 ? send_input_failure("Access is denied.", 5) : success(); }
};

TEST(ScrollWheel, ARefusedVerticalEventSkipsTheHorizontalOne) {
    RefuseFirstSink sink;
    // Had the second axis been tried, sent would be 2 and the sink would have accepted it, which
    // could have hidden the first error.
    EXPECT_EQ(scroll_wheel(sink, 120, 120).error(), ACCESS_DENIED);
    EXPECT_EQ(sink.sent, 1);
    // Needs a new sink, since the first has used up its one refusal. With vertical at 0 the
    // horizontal event is the first to be sent, and its failure is reported too.
    RefuseFirstSink horizontal_only;
    EXPECT_EQ(scroll_wheel(horizontal_only, 0, 120).error(), ACCESS_DENIED);
}

} // namespace
} // namespace zentrivo
