/*
 * Feeds timed key steps and mouse messages into the hook state and checks when a tap of Left Shift
 * records the "activate" call. A press starts the measurement, events before the release may spoil
 * it, and the release decides by the time held and by the flags at that moment. The tests share
 * state, flags and the action record with their fixture, so each loop that needs a clean start
 * resets the state itself. Times are plain numbers handed in with the steps, so no test waits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hook/left_shift_tap.h"
#include "hook/virtual_keys.h"
#include "unit/support/key_sequence.h"

namespace zentrivo {
namespace {

using namespace zentrivo::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace vk = virtual_key;

constexpr std::uint32_t key_a = 0x41;

class LeftShiftTap : public KeySequenceTest {
protected:
    // Without this flag no tap opens the overlay, and the tests that expect false would pass for
    // the wrong reason.
    void SetUp() override { flags.hook_activation = true; }

    // A whole tap, passed on to the applications like every Left Shift event; answers whether
    // it opened the overlay.
    bool tap(std::int64_t pressed_at, std::int64_t released_at) {
        run({press(vk::left_shift, pressed_at, passed),
             release(vk::left_shift, released_at, passed)});
        return opened();
    }
    // Takes the recorded calls instead of just looking at them, so ask once per tap: the false
    // cases that follow true ones below depend on an earlier "activate" being gone.
    bool opened() {
        const auto calls = actions.take();
        return std::find(calls.begin(), calls.end(), "activate") != calls.end();
    }
};

TEST_F(LeftShiftTap, OpensTheOverlayUpTo280MillisecondsInclusive) {
    // With the press at 5000, a release at 5280 still opens and one at 5281 does not.
    const std::pair<std::int64_t, bool> cases[] = {
        {0, true}, {279, true}, {280, true}, {281, false}, {1000, false}};
    for (const auto& [held_ms, opens] : cases) {
        SCOPED_TRACE(held_ms);
        EXPECT_EQ(tap(5000, 5000 + held_ms), opens);
    }
}

TEST_F(LeftShiftTap, IsSpoiledByOtherPressesButNotByTheFirstPressOfEscOrBackspace) {
    struct Case {
        const char* name;
        std::vector<KeyStep> between;
        bool opens;
        // Steps run ahead of the Left Shift press; the default lets rows leave them out.
        std::vector<KeyStep> before = {};
    };
    // Left Shift is held from 0 to 200 in each row, well under the 280 limit, so the steps in
    // between alone decide. Esc pressed at 50 and again at 80 without a release counts as repeated
    // and spoils, while a single press does not.
    const Case cases[] = {
        {"a letter", {press(key_a, 50, passed), release(key_a, 60, passed)}, false},
        {"right shift",
         {press(vk::right_shift, 50, passed), release(vk::right_shift, 60, passed)},
         false},
        {"an auto-repeat of left shift", {press(vk::left_shift, 100, passed)}, true},
        {"the release of a key pressed before",
         {release(key_a, 50, passed)},
         true,
         {press(key_a, -10, passed)}},
        {"a first esc", {press(vk::escape, 50, passed), release(vk::escape, 60, passed)}, true},
        {"a repeated esc",
         {press(vk::escape, 50, passed), press(vk::escape, 80, passed),
          release(vk::escape, 90, passed)},
         false},
        {"a first backspace",
         {press(vk::backspace, 50, passed), release(vk::backspace, 60, passed)},
         true},
        {"a repeated backspace",
         {press(vk::backspace, 50, passed), press(vk::backspace, 80, passed),
          release(vk::backspace, 90, passed)},
         false},
        {"a plain pause", {press(vk::pause, 50, passed), release(vk::pause, 60, consumed)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the key and tap state of the row before; the flags set in SetUp stay.
        state = HookState{};
        run(c.before);
        run({press(vk::left_shift, 0, passed)});
        run(c.between);
        run({release(vk::left_shift, 200, passed)});
        EXPECT_EQ(opened(), c.opens);
    }
}

// Mouse messages carry no time here, so only their order relative to the press and the release
// matters.
TEST_F(LeftShiftTap, IsSpoiledByAMouseButtonPressOrAWheelTurnButNotByAReleaseAlone) {
    using enum MouseMessage;
    struct Case {
        const char* name;
        std::vector<MouseMessage> before;
        std::vector<MouseMessage> between;
        bool opens;
    };
    const Case cases[] = {
        {"a click", {}, {button_press, button_release}, false},
        {"a button pressed and still held", {}, {button_press}, false},
        {"a wheel turn", {}, {wheel_turn}, false},
        {"the release of a button pressed before", {button_press}, {button_release}, true},
        {"a release alone", {}, {button_release}, true},
        {"a click and a wheel turn before the press",
         {button_press, button_release, wheel_turn},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = HookState{};
        // These arrive while Left Shift is still up, so the press that follows must start
        // unspoiled.
        for (MouseMessage message : c.before) {
            left_shift_saw_mouse(state, message);
        }
        run({press(vk::left_shift, 0, passed)});
        for (MouseMessage message : c.between) {
            left_shift_saw_mouse(state, message);
        }
        run({release(vk::left_shift, 200, passed)});
        EXPECT_EQ(opened(), c.opens);
    }
}

TEST_F(LeftShiftTap, ASpoilingClickCountsOnlyForItsOwnPress) {
    run({press(vk::left_shift, 0, passed)});
    left_shift_saw_mouse(state, MouseMessage::button_press);
    // Held for just 100, so the click is the sole reason for not opening.
    run({release(vk::left_shift, 100, passed)});
    EXPECT_FALSE(opened());
    EXPECT_TRUE(tap(1000, 1100));
}

TEST_F(LeftShiftTap, RightShiftTapAloneDoesNothing) {
    run({press(vk::right_shift, 0, passed), release(vk::right_shift, 50, passed)});
    // Checks the whole record, not just "activate", so a call of another kind would fail too.
    EXPECT_THAT(actions.calls, IsEmpty());
}

TEST_F(LeftShiftTap, HoldingForASecondKeepsTheFirstPressTime) {
    // If a repeat replaced the press time, the release at 1000 would be measured from 950, giving
    // 50, and would open. Measured from 0 it is 1000, which is too long.
    run({press(vk::left_shift, 0, passed), press(vk::left_shift, 500, passed),
         press(vk::left_shift, 950, passed), release(vk::left_shift, 1000, passed)});
    EXPECT_FALSE(opened());
}

TEST_F(LeftShiftTap, OpensOnlyWhileTheTapIsLiveAndNothingSuppressesIt) {
    struct Case {
        bool hook_activation;
        bool shortcut_recording;
        bool emergency_disabled;
        bool opens;
    };
    // One row opens; each of the others differs from it in a single flag, so each flag is shown to
    // block by itself.
    const Case cases[] = {{true, false, false, true},
                          {false, false, false, false},
                          {true, true, false, false},
                          {true, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.hook_activation << c.shortcut_recording << c.emergency_disabled);
        // The flags count as they stand at the release, not at the press.
        flags.hook_activation = !c.hook_activation;
        // All three flags are inverted for the press: the first row is pressed under false, true,
        // true and released under true, false, false, and still opens.
        flags.shortcut_recording = !c.shortcut_recording;
        flags.emergency_disabled = !c.emergency_disabled;
        run({press(vk::left_shift, 0, passed)});
        flags.hook_activation = c.hook_activation;
        flags.shortcut_recording = c.shortcut_recording;
        flags.emergency_disabled = c.emergency_disabled;
        run({release(vk::left_shift, 100, passed)});
        EXPECT_EQ(opened(), c.opens);
    }
}

TEST_F(LeftShiftTap, PressLeftPendingByTheOverlaySpoilsOnlyTheNextTap) {
    run({press(vk::left_shift, 0, passed)});
    flags.overlay_active = true;
    // The overlay consumes this release, so the press time 0 stays behind in the state. The tap at
    // 5000 then looks like a repeat of that press and is measured as 5050, not 50; its release
    // clears the old time, and the tap at 6000 is measured afresh.
    run({release(vk::left_shift, 100, consumed)});
    flags.overlay_active = false;

    EXPECT_FALSE(tap(5000, 5050)) << "the old press time is found and cleared";
    EXPECT_TRUE(tap(6000, 6050));
}

TEST_F(LeftShiftTap, PressesConsumedByTheOverlayDoNotSpoil) {
    run({press(vk::left_shift, 0, passed)});
    flags.overlay_active = true;
    run({press(key_a, 20, consumed), release(key_a, 30, consumed),
         press(vk::escape, 40, consumed)});
    ASSERT_FALSE(flags.overlay_active) << "Esc cancelled the overlay";
    // Throws away what the overlay keys recorded, so the final check sees only what the Left Shift
    // release adds.
    actions.take();
    run({release(vk::escape, 50, passed), release(vk::left_shift, 100, passed)});
    EXPECT_TRUE(opened());
}

} // namespace
} // namespace zentrivo
