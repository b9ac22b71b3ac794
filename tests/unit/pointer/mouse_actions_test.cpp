/*
 * Drives mouse actions through the app's sinks into the sim and compares the SendInput records
 * that arrive. The first tests use the plain sink for single events, refusals and absolute moves.
 * The later ones go through drag_guarded_mouse, where a held left button is remembered in
 * flags().left_button_held so that perform_at_pointer and release_held_button can agree on who
 * releases it. Calling inputs() hands over the records since the last call, which is why loops can
 * compare one case at a time.
 */
#include <functional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32_model/send_input_events.h"
#include "pointer/mouse_actions.h"
#include "unit/support/pointer_overlay_fixture.h"

namespace zentrivo {
namespace {

using testing::PointerOverlayTest;
using Inputs = std::vector<std::vector<std::int64_t>>;

// Widened to the element type of Inputs, so the flags can stand directly in the expected records.
constexpr std::int64_t LEFT_DOWN = send_input_flags::left_down;
constexpr std::int64_t LEFT_UP = send_input_flags::left_up;
constexpr std::int64_t RIGHT_DOWN = send_input_flags::right_down;
constexpr std::int64_t RIGHT_UP = send_input_flags::right_up;

class MouseActions : public PointerOverlayTest {};

// The sim stands for Windows: each event reaches it as the record SendInput would receive.
TEST_F(MouseActions, EachEventIsRecordedAsItsSendInputRecord) {
    struct Case {
        const char* name;
        std::function<Status(MouseInputSink&)> send;
        std::vector<std::int64_t> record;
    };
    // A record lists flags, dx, dy and wheel amount. Only a move fills dx and dy, and only a wheel
    // or tilt fills the amount.
    const Case cases[] = {
        {"move by", [](MouseInputSink& sink) { return sink.move_by(7, -9); }, {0x0001, 7, -9, 0}},
        {"left down",
         [](MouseInputSink& sink) { return sink.press(MouseButton::left); },
         {LEFT_DOWN, 0, 0, 0}},
        {"right up",
         [](MouseInputSink& sink) { return sink.release(MouseButton::right); },
         {RIGHT_UP, 0, 0, 0}},
        {"wheel",
         [](MouseInputSink& sink) { return sink.turn_wheel(WheelAxis::vertical, -240); },
         {0x0800, 0, 0, -240}},
        {"tilt",
         [](MouseInputSink& sink) { return sink.turn_wheel(WheelAxis::horizontal, 120); },
         {0x1000, 0, 0, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.send(app.mouse()).ok());
        EXPECT_EQ(inputs(), Inputs{c.record});
    }
}

TEST_F(MouseActions, ARefusedInjectionNamesTheSystemErrorAndItsCode) {
    // Every injection is refused with Windows error 5, access denied, until the entry is erased.
    world().failures["send_input"] = 5;
    const Status sent = app.mouse().press(MouseButton::left);
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error(), "SendInput failed: Access is denied. (os error 5)");
    EXPECT_TRUE(inputs().empty());
}

TEST_F(MouseActions, AbsoluteMoveSpansTheVirtualDesktopAndLandsOnThePixel) {
    world().virtual_desktop_override = VirtualDesktop{-1920, -200, 3840, 1280};
    // Pixel 0 lies 1920 from the left edge, and 1920 * 65535 / 3839 is cut to 32776. Scaled back,
    // that is 1919.998, so the sim must not truncate again or the pointer would land on -1.
    ASSERT_TRUE(move_pointer_to(app.mouse(), 0, 540).ok());
    // Taken once into a variable, because a second call would return nothing.
    const auto moved = inputs();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0][0], 0xC001);
    EXPECT_EQ(moved[0][1], 32776);
    EXPECT_EQ(world().pointer.x, 0);
    EXPECT_EQ(world().pointer.y, 540);
}

TEST_F(MouseActions, AVirtualDesktopBelowTwoPixelsRefusesTheMove) {
    for (const VirtualDesktop desktop :
         {VirtualDesktop{0, 0, 1, 1080}, VirtualDesktop{0, 0, 1920, 1}, VirtualDesktop{0, 0, 0, 0},
          VirtualDesktop{0, 0, -5, 10}}) {
        world().virtual_desktop_override = desktop;
        const Status moved = move_pointer_to(app.mouse(), 10, 10);
        ASSERT_FALSE(moved.ok());
        EXPECT_EQ(moved.error(), "Windows reported an invalid virtual desktop");
    }
    // Checked once after the loop, as a record from any of the four desktops would still be
    // waiting here.
    EXPECT_TRUE(inputs().empty());
}

TEST(MouseActionText, OnlyTheSixExactTextsParse) {
    EXPECT_EQ(*parse_mouse_action("left"), MouseAction::Left);
    EXPECT_EQ(*parse_mouse_action("right"), MouseAction::Right);
    EXPECT_EQ(*parse_mouse_action("double"), MouseAction::Double);
    EXPECT_EQ(*parse_mouse_action("move"), MouseAction::Move);
    EXPECT_EQ(*parse_mouse_action("down"), MouseAction::Down);
    EXPECT_EQ(*parse_mouse_action("up"), MouseAction::Up);
    // The match is exact: other case, surrounding spaces and a trailing line break are refused,
    // not tidied up.
    for (const char* refused : {"Left", "LEFT", "", " left", "left ", "middle", "up\n"}) {
        const auto parsed = parse_mouse_action(refused);
        ASSERT_FALSE(parsed.ok()) << refused;
        EXPECT_EQ(parsed.error(), "unknown mouse action");
    }
}

TEST_F(MouseActions, EachActionSendsItsEventsInOrder) {
    struct Case {
        MouseAction action;
        Inputs expected;
    };
    // Move sends nothing because the action happens where the pointer already is, and Up sends
    // nothing because no button is held. Down is absent since it would leave the button held for
    // the next case.
    const Case cases[] = {
        {MouseAction::Left, {{LEFT_DOWN, 0, 0, 0}, {LEFT_UP, 0, 0, 0}}},
        {MouseAction::Right, {{RIGHT_DOWN, 0, 0, 0}, {RIGHT_UP, 0, 0, 0}}},
        {MouseAction::Double,
         {{LEFT_DOWN, 0, 0, 0}, {LEFT_UP, 0, 0, 0}, {LEFT_DOWN, 0, 0, 0}, {LEFT_UP, 0, 0, 0}}},
        {MouseAction::Move, {}},
        {MouseAction::Up, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), c.action).ok());
        EXPECT_EQ(inputs(), c.expected);
        // These are two separate views: the app's own note of a held button and the button state
        // the sim derives from the records.
        EXPECT_FALSE(flags().left_button_held);
        EXPECT_FALSE(world().left_button_down);
    }
}

TEST_F(MouseActions, ARefusedPressIsNeverFollowedByItsRelease) {
    world().failures["send_input"] = 5;
    for (const MouseAction action :
         {MouseAction::Left, MouseAction::Right, MouseAction::Double, MouseAction::Down}) {
        // The first press already fails, and its error is what the caller gets, even for Double
        // with its four events.
        const Status performed = perform_at_pointer(app.drag_guarded_mouse(), action);
        ASSERT_FALSE(performed.ok());
        EXPECT_EQ(performed.error(), "SendInput failed: Access is denied. (os error 5)");
    }
    EXPECT_TRUE(inputs().empty());
    // A refused Down must not mark the button as held, or a later way out would release a button
    // that was never pressed.
    EXPECT_FALSE(flags().left_button_held);
}

// The drag guard: whichever way the drag ends, exactly one release follows each press.
TEST_F(MouseActions, DownThenUpSendsOnePressAndOneRelease) {
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
    EXPECT_TRUE(flags().left_button_held);
    EXPECT_TRUE(world().left_button_down);
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Up).ok());
    // The first Up cleared the held flag, so this one succeeds without sending anything, and the
    // guard call after it finds nothing to do either.
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Up).ok());
    release_held_button(app.drag_guarded_mouse());
    EXPECT_EQ(inputs(), (Inputs{{LEFT_DOWN, 0, 0, 0}, {LEFT_UP, 0, 0, 0}}));
    EXPECT_FALSE(flags().left_button_held);
    EXPECT_FALSE(world().left_button_down);
}

TEST_F(MouseActions, TheGuardReleasesOnceAndALaterUpSendsNothing) {
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
    // The same rule with the guard first: it takes the release, and the repeated guard call and
    // the Up find the flag cleared.
    release_held_button(app.drag_guarded_mouse());
    release_held_button(app.drag_guarded_mouse());
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Up).ok());
    EXPECT_EQ(inputs(), (Inputs{{LEFT_DOWN, 0, 0, 0}, {LEFT_UP, 0, 0, 0}}));
    EXPECT_FALSE(world().left_button_down);
}

TEST_F(MouseActions, ASecondDownPressesAgainAndStaysHeld) {
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
    // Held is a flag and not a count: two presses are sent, yet the single Up below sends one
    // release and ends the drag.
    EXPECT_TRUE(flags().left_button_held);
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Up).ok());
    EXPECT_EQ(inputs(), (Inputs{{LEFT_DOWN, 0, 0, 0}, {LEFT_DOWN, 0, 0, 0}, {LEFT_UP, 0, 0, 0}}));
}

TEST_F(MouseActions, ARefusedReleaseKeepsTheButtonHeldForTheNextWayOut) {
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
    world().failures["send_input"] = 5;
    const Status up = perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Up);
    ASSERT_FALSE(up.ok());
    EXPECT_EQ(up.error(), "SendInput failed: Access is denied. (os error 5)");
    // The flag may be cleared for good only once the release has gone through. Cleared on a
    // refusal, it would leave the button down with nobody left to release it.
    EXPECT_TRUE(flags().left_button_held);
    // The guard is refused as well and must also leave the flag set for another try.
    release_held_button(app.drag_guarded_mouse());
    EXPECT_TRUE(flags().left_button_held);

    world().failures.erase("send_input");
    release_held_button(app.drag_guarded_mouse());
    EXPECT_FALSE(flags().left_button_held);
    // Refused attempts leave no record, so one press and one release remain although a release was
    // tried three times.
    EXPECT_EQ(inputs(), (Inputs{{LEFT_DOWN, 0, 0, 0}, {LEFT_UP, 0, 0, 0}}));
    EXPECT_FALSE(world().left_button_down);
}

TEST_F(MouseActions, ReleasesRacingOnManyThreadsSendExactlyOneRelease) {
    // Repeated because the threads interleave differently each time, and a single round could miss
    // a double release.
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
        std::vector<std::thread> racers;
        for (int i = 0; i < 4; ++i) {
            // The index is captured by value, since the loop changes it while the threads are
            // running. Thread 0 ends the drag with Up and the other three through the guard.
            // Testing and clearing the held flag must be one step, or two threads could both see
            // it set and send two releases.
            racers.emplace_back([this, i] {
                if (i == 0) {
                    (void)perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Up);
                } else {
                    release_held_button(app.drag_guarded_mouse());
                }
            });
        }
        // All threads must end before the records are read, and destroying a thread that was not
        // joined would terminate the program.
        for (auto& racer : racers) {
            racer.join();
        }
        ASSERT_EQ(inputs(), (Inputs{{LEFT_DOWN, 0, 0, 0}, {LEFT_UP, 0, 0, 0}})) << round;
    }
}

} // namespace
} // namespace zentrivo
