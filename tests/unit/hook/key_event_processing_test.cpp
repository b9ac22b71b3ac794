/*
 * Plays sequences of key events through the hook and checks both the decision on each event
 * (consumed or passed on) and the actions that come out. `flags.overlay_active` chooses between
 * capturing keys for the overlay and letting them through to the application. Held keys and
 * modifiers are remembered across that switch, so several tests change the flag in the middle of a
 * sequence. `actions.take()` also empties the list, so later checks see only what came after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hook/virtual_keys.h"
#include "unit/support/key_sequence.h"

namespace zentrivo {
namespace {

using namespace zentrivo::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace vk = virtual_key;

constexpr std::uint32_t key_a = 0x41;
constexpr std::uint32_t key_q = 0x51;

using Capture = KeySequenceTest;

// The presses at 500 and 530 follow no release, so they are repeats: swallowed like the first, but
// not reported.
TEST_F(Capture, HeldLetterSendsOnePressAndOneReleaseAndNeverReachesTheApplication) {
    flags.overlay_active = true;
    run({press(key_a, 0, consumed), press(key_a, 500, consumed), press(key_a, 530, consumed),
         release(key_a, 560, consumed)});
    EXPECT_THAT(actions.calls, ElementsAre(key_event("A", true), key_event("A", false)));
}

// The press at 0 went to the application but was still recorded, which makes the one at 500 a
// repeat. The overlay therefore gets a release with no press before it.
TEST_F(Capture, KeyHeldAcrossTheOpeningSendsOnlyItsRelease) {
    run({press(key_a, 0, passed)});
    flags.overlay_active = true;
    run({press(key_a, 500, consumed), release(key_a, 600, consumed)});
    EXPECT_THAT(actions.calls, ElementsAre(key_event("A", false)));
}

// Decision and report are separate columns because modifiers are consumed without being reported.
// The other keys here are either passed in silence or both consumed and reported.
TEST_F(Capture, DecidesEachKeyByTheKeyTable) {
    struct Case {
        std::uint32_t key;
        KeyDecision decision;
        bool reported;
    };
    const Case cases[] = {
        {0x31, passed, false},
        {0x0D, passed, false}, // digit 1, Enter
        {0x09, passed, false},
        {0x26, passed, false}, // Tab, Up
        {0x28, passed, false},
        {0x70, passed, false}, // Down, F1
        {vk::left_shift, consumed, false},
        {vk::right_shift, consumed, false},
        {vk::left_ctrl, consumed, false},
        {vk::right_alt, consumed, false},
        {vk::space, consumed, true},
        {vk::arrow_left, consumed, true},
        {vk::backspace, consumed, true},
        {vk::oem_slash, consumed, true},
        {0x5A, consumed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        flags.overlay_active = true;
        EXPECT_EQ(feed(KeyMessage::press, c.key), c.decision);
        EXPECT_EQ(feed(KeyMessage::release, c.key), c.decision);
        // A reported key gives two actions, one for the press and one for the release.
        EXPECT_EQ(actions.take().size(), c.reported ? 2u : 0u);
    }
}

// After the pressed flag, `key_event` takes ctrl, alt and shift in that order: right Ctrl with
// left Alt gives true, true, false. Left and right keys count alike, while the codes without a
// side (0x10 to 0x12) set nothing.
TEST_F(Capture, PayloadCarriesTheModifiersHeldAfterTheEventWasCounted) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> held;
        std::uint32_t key;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", {}, key_q, key_event("Q", true)},
        {"left shift", {vk::left_shift}, key_q, key_event("Q", true, false, false, true)},
        {"right shift", {vk::right_shift}, key_q, key_event("Q", true, false, false, true)},
        {"right ctrl and left alt",
         {vk::right_ctrl, vk::left_alt},
         vk::space,
         key_event(" ", true, true, true, false)},
        {"left ctrl and right shift",
         {vk::left_ctrl, vk::right_shift},
         vk::arrow_right,
         key_event("ArrowRight", true, true, false, true)},
        {"generic codes are not tracked", {0x10, 0x11, 0x12}, key_q, key_event("Q", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows never release their keys. Without a new state, the modifiers of one row would
        // leak into the next, and a second Q would count as a repeat.
        state = HookState{};
        flags.overlay_active = true;
        for (const std::uint32_t modifier : c.held) {
            feed(KeyMessage::press, modifier);
        }
        actions.take();
        feed(KeyMessage::press, c.key);
        EXPECT_THAT(actions.take(), ElementsAre(c.expected));
    }
}

// Shift goes down before the overlay opens and still marks the press of Q. Its release at 150 is
// consumed without a report but clears the modifier, so the release of Q carries none.
TEST_F(Capture, ModifiersPressedBeforeTheOpeningCountAndTheirReleaseIsSeen) {
    run({press(vk::left_shift, 0, passed)});
    flags.overlay_active = true;
    run({press(key_q, 100, consumed), release(vk::left_shift, 150, consumed),
         release(key_q, 200, consumed)});
    EXPECT_THAT(actions.calls,
                ElementsAre(key_event("Q", true, false, false, true), key_event("Q", false)));
}

TEST_F(Capture, EscCancelsOnItsFreshPressAndEveryEscEventIsConsumed) {
    flags.overlay_active = true;
    run({press(vk::escape, 0, consumed)});
    EXPECT_THAT(actions.take(), ElementsAre("cancel"));
    EXPECT_FALSE(flags.overlay_active);

    // No release came in between, so with the overlay shown again the press at 500 is a repeat of
    // the first: consumed, but with no second cancel.
    flags.overlay_active = true;
    run({press(vk::escape, 500, consumed), release(vk::escape, 600, consumed)});
    EXPECT_THAT(actions.calls, IsEmpty());
}

using PassThrough = KeySequenceTest;

// The repeat at 500 cancels nothing. Only the release at 600 makes the press at 700 count as
// fresh, which gives two cancels for three presses.
TEST_F(PassThrough, EscCancelsOncePerPressAndReachesTheApplication) {
    run({press(vk::escape, 0, passed), press(vk::escape, 500, passed),
         release(vk::escape, 600, passed), press(vk::escape, 700, passed)});
    EXPECT_THAT(actions.calls, ElementsAre("cancel", "cancel"));
}

TEST_F(PassThrough, BackspaceStepsBackOncePerPressAndEmitsNoKey) {
    run({press(vk::backspace, 0, passed), press(vk::backspace, 500, passed),
         release(vk::backspace, 600, passed), press(vk::backspace, 700, passed)});
    EXPECT_THAT(actions.calls, ElementsAre("back", "back"));
}

// Releases must be recorded while capturing too. If they were not, Backspace and Esc would still
// count as held, and the presses at 200 and 210 would be taken for repeats and do nothing.
TEST_F(PassThrough, LatchedKeyReleasedWhileCapturingIsNotTakenForHeldAfterwards) {
    run({press(vk::backspace, 0, passed), press(vk::escape, 10, passed)});
    actions.take();
    flags.overlay_active = true;
    run({release(vk::backspace, 100, consumed), release(vk::escape, 110, consumed)});
    flags.overlay_active = false;
    actions.take();
    run({press(vk::backspace, 200, passed), press(vk::escape, 210, passed)});
    EXPECT_THAT(actions.calls, ElementsAre("back", "cancel"));
}

TEST_F(PassThrough, LettersAndModifiersPassUnreported) {
    run({press(vk::left_ctrl, 0, passed), press(key_a, 10, passed), release(key_a, 20, passed),
         release(vk::left_ctrl, 30, passed)});
    EXPECT_THAT(actions.calls, IsEmpty());
}

using EmergencyToggle = KeySequenceTest;

// Ctrl and Alt stay down throughout, so a new press of Pause alone flips the switch back. Only
// switching off sends an action; switching on leaves the list empty.
TEST_F(EmergencyToggle, TwiceSwitchesOffThenOnAndNoPauseEventReachesTheApplication) {
    run({press(vk::left_ctrl, 0, passed), press(vk::left_alt, 10, passed),
         press(vk::pause, 20, consumed), release(vk::pause, 30, consumed)});
    EXPECT_TRUE(flags.emergency_disabled);
    EXPECT_THAT(actions.take(), ElementsAre("emergency off"));

    run({press(vk::pause, 40, consumed), release(vk::pause, 50, consumed)});
    EXPECT_FALSE(flags.emergency_disabled);
    EXPECT_THAT(actions.calls, IsEmpty());
}

// The flag alone would not prove a single flip, since three flips also end at disabled. They would
// send "emergency off" twice, though, and the list check catches that.
TEST_F(EmergencyToggle, HoldingPauseFlipsOnlyOnce) {
    run({press(vk::right_ctrl, 0, passed), press(vk::right_alt, 10, passed),
         press(vk::pause, 20, consumed), press(vk::pause, 520, passed),
         press(vk::pause, 550, passed), release(vk::pause, 600, consumed)});
    EXPECT_TRUE(flags.emergency_disabled);
    EXPECT_THAT(actions.calls, ElementsAre("emergency off"));
}

// The two modifiers may come from different sides of the keyboard. Hiding the overlay this way
// sends no separate cancel.
TEST_F(EmergencyToggle, WhileTheOverlayIsShownHidesIt) {
    flags.overlay_active = true;
    run({press(vk::left_ctrl, 0, consumed), press(vk::right_alt, 10, consumed),
         press(vk::pause, 20, consumed)});
    EXPECT_TRUE(flags.emergency_disabled);
    EXPECT_FALSE(flags.overlay_active);
    EXPECT_THAT(actions.calls, ElementsAre("emergency off"));
}

TEST_F(EmergencyToggle, PlainPausePressPassesAndItsReleaseIsConsumed) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> held;
    };
    const Case cases[] = {{"no modifier", {}},
                          {"ctrl only", {vk::left_ctrl}},
                          {"alt only", {vk::left_alt}},
                          {"generic ctrl and alt", {0x11, 0x12}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed between rows: a left Ctrl still held from "ctrl only" would join the Alt of "alt
        // only", and Pause would then flip the switch.
        state = HookState{};
        for (const std::uint32_t modifier : c.held) {
            feed(KeyMessage::press, modifier);
        }
        run({press(vk::pause, 0, passed), release(vk::pause, 10, consumed)});
        EXPECT_FALSE(flags.emergency_disabled);
        EXPECT_THAT(actions.calls, IsEmpty());
    }
}

} // namespace
} // namespace zentrivo
