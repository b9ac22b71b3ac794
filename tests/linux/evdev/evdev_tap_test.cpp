/*
 * Plays recorded packets through the observer into the real HookKeyHandler and checks whether a
 * Left Shift tap opens the overlay. Time is kept twice and has to agree: the packets carry their
 * own times, and the handler reads a ManualClock that the test moves. play() sets the clock,
 * writes a packet and runs the observer for one packet after another, then looks for "activate"
 * among the recorded actions. Two tests write to the devices directly, to make packets wait
 * together or to take a keyboard away.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "core/app_state.h"
#include "evdev_test_support.h"
#include "hook/hook_key_handler.h"
#include "platform/linux/evdev/evdev_input_observer.h"
#include "unit/support/recording_hook_actions.h"

namespace zentrivo::linux_desktop {
namespace {

using namespace testing;
using zentrivo::testing::RecordingHookActions;

// The time the key processing stamps events with, moved by the test.
class ManualClock final : public Clock {
public:
    Milliseconds now() override { return current; }
    // Sleeping only moves the time forward, so no test really waits.
    void sleep(Milliseconds duration) override { current += duration; }
    // Answers at once with the present state of the condition and ignores the timeout. Blocking
    // would hang the test, as nothing else moves this clock.
    bool wait_until_ready(std::condition_variable&, std::unique_lock<std::mutex>&, Milliseconds,
                          const std::function<bool()>& ready) override {
        return ready();
    }
    Milliseconds current{0};
};

// One recorded packet: which device sends it and when.
struct Packet {
    // An index into the fixture's devices, so it must be one of the three constants below.
    int device;
    std::int64_t at_ms;
    std::vector<input_event> events;
};

// The numbers follow the order in which SetUp opens the devices: 0 is event0, 1 is event1 and 2 is
// event2.
constexpr int keyboard = 0;
constexpr int mouse = 1;
constexpr int second_keyboard = 2;

// The time goes both into the events and into the packet, so the clock and the recorded times
// can't drift apart.
Packet key(int device, std::int64_t at_ms, std::uint16_t code, std::int32_t value) {
    return {device, at_ms, key_packet(at_ms, code, value)};
}
Packet wheel(int device, std::int64_t at_ms) {
    return {device, at_ms, rel_packet(at_ms, {{REL_WHEEL, -1}})};
}
Packet motion(int device, std::int64_t at_ms) {
    return {device, at_ms, rel_packet(at_ms, {{REL_X, 4}, {REL_Y, 1}})};
}

// The observer feeding the program's own hook handler: the real key processing and Left Shift
// tap recogniser, with recorded actions. Each packet is read as it would arrive, at its time.
class EvdevTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.hook_activation = true;
        for (const char* name : {"event0", "event1", "event2"}) {
            folder.add_fifo(name);
        }
        ASSERT_TRUE(observer.install(handler).ok());
        // A second loop is needed because the writing ends can be opened only after install has
        // opened the reading ends.
        for (const char* name : {"event0", "event1", "event2"}) {
            devices.push_back(std::make_unique<RecordedDevice>(folder, name));
        }
    }
    // Plays the packets one by one; answers whether the overlay was opened.
    bool play(const std::vector<Packet>& packets) {
        for (const Packet& packet : packets) {
            // The clock is set before the observer runs, because the handler asks for the time
            // while it is being called. Set later, a press would be stamped with the time of the
            // packet before it.
            clock.current = Milliseconds(packet.at_ms);
            devices[static_cast<std::size_t>(packet.device)]->write(packet.events);
            EXPECT_TRUE(observer.dispatch_ready(Milliseconds(0)));
        }
        return opened();
    }
    bool opened() {
        // Taking the actions empties the record, so one answer doesn't leak into the next. Other
        // actions, such as "cancel", are thrown away here; a test that cares about them has to
        // call actions.take() itself.
        const auto calls = actions.take();
        return std::count(calls.begin(), calls.end(), "activate") > 0;
    }

    // The order of these members counts: the actions are built on the state, the handler on state,
    // clock and actions, and the observer is destroyed before the handler it reports to.
    InputFolder folder;
    AppState state;
    ManualClock clock;
    RecordingHookActions actions{state};
    HookKeyHandler handler{state, clock, actions};
    EvdevInputObserver observer{folder.path()};
    std::vector<std::unique_ptr<RecordedDevice>> devices;
};

TEST_F(EvdevTapTest, OnlyALoneShortLeftShiftTapOpensTheOverlay) {
    struct Case {
        const char* name;
        std::vector<Packet> packets;
        bool opens;
    };
    // The limit is 280 ms and belongs to the tap: 1280 - 1000 = 280 opens, 1400 - 1000 = 400
    // doesn't. A repeat of Shift itself spoils nothing, as the tap of 270 ms shows. A press of
    // another key or button or a wheel notch does, whichever device it comes from, while pointer
    // motion and the release of a button pressed earlier don't.
    const Case cases[] = {
        {"a lone tap",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(keyboard, 1100, KEY_LEFTSHIFT, 0)},
         true},
        {"a tap of exactly the limit",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(keyboard, 1280, KEY_LEFTSHIFT, 0)},
         true},
        {"a hold beyond the limit, repeating",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(keyboard, 1250, KEY_LEFTSHIFT, 2),
          key(keyboard, 1280, KEY_LEFTSHIFT, 2), key(keyboard, 1310, KEY_LEFTSHIFT, 2),
          key(keyboard, 1400, KEY_LEFTSHIFT, 0)},
         false},
        {"a short tap with one auto-repeat",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(keyboard, 1250, KEY_LEFTSHIFT, 2),
          key(keyboard, 1270, KEY_LEFTSHIFT, 0)},
         true},
        {"Shift+A",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(keyboard, 1040, KEY_A, 1),
          key(keyboard, 1060, KEY_A, 0), key(keyboard, 1100, KEY_LEFTSHIFT, 0)},
         false},
        {"Shift and a key without a code of its own",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(keyboard, 1040, KEY_PROG1, 1),
          key(keyboard, 1060, KEY_PROG1, 0), key(keyboard, 1100, KEY_LEFTSHIFT, 0)},
         false},
        {"Shift and a key of a second keyboard",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(second_keyboard, 1040, KEY_1, 1),
          key(second_keyboard, 1050, KEY_1, 0), key(keyboard, 1100, KEY_LEFTSHIFT, 0)},
         false},
        {"a Right Shift tap",
         {key(keyboard, 1000, KEY_RIGHTSHIFT, 1), key(keyboard, 1100, KEY_RIGHTSHIFT, 0)},
         false},
        {"Shift then a click of the mouse",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(mouse, 1040, BTN_LEFT, 1),
          key(mouse, 1060, BTN_LEFT, 0), key(keyboard, 1100, KEY_LEFTSHIFT, 0)},
         false},
        {"Shift then a notch of the wheel",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), wheel(mouse, 1040),
          key(keyboard, 1100, KEY_LEFTSHIFT, 0)},
         false},
        {"Shift while the mouse moves",
         {key(keyboard, 1000, KEY_LEFTSHIFT, 1), motion(mouse, 1040), motion(mouse, 1050),
          key(keyboard, 1100, KEY_LEFTSHIFT, 0)},
         true},
        {"Shift while a button pressed before is let go",
         {key(mouse, 900, BTN_RIGHT, 1), key(keyboard, 1000, KEY_LEFTSHIFT, 1),
          key(mouse, 1040, BTN_RIGHT, 0), key(keyboard, 1100, KEY_LEFTSHIFT, 0)},
         true},
    };
    // All cases run on the same handler, and the time jumps back between them. They work in a row
    // because each lets go of whatever it pressed; a new case must do so too, or the next would
    // start with a key held.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.packets), c.opens);
    }
}

TEST_F(EvdevTapTest, AClickReadInTheSameRoundAsTheTapStillSpoilsIt) {
    // The hook thread was busy: the whole tap and the click wait together, the keyboard's first.
    devices[keyboard]->write(key_packet(1000, KEY_LEFTSHIFT, 1) +
                             key_packet(1100, KEY_LEFTSHIFT, 0));
    // The click at 1050 falls between the press at 1000 and the release at 1100, but is written
    // and read last.
    devices[mouse]->write(key_packet(1050, BTN_LEFT, 1));
    // The clock shows 1100 for all the waiting events, so it can't tell that the click came during
    // the tap. That rests on the observer sorting them by their own times.
    clock.current = Milliseconds(1100);
    ASSERT_TRUE(observer.dispatch_ready(Milliseconds(0)));
    EXPECT_FALSE(opened());
}

TEST_F(EvdevTapTest, UnpluggingAKeyboardDuringATapOpensNothingAndTheNextTapWorks) {
    // Both keys are still down when the keyboard goes. The releases made up for it must not pass
    // for the end of a tap, though only 50 ms have gone by since Shift went down.
    EXPECT_FALSE(play({key(keyboard, 1000, KEY_LEFTSHIFT, 1), key(keyboard, 1010, KEY_ESC, 1)}));
    clock.current = Milliseconds(1050);
    devices[keyboard]->close();
    ASSERT_TRUE(observer.dispatch_ready(Milliseconds(0)));
    EXPECT_FALSE(opened());
    // The Esc held on the lost keyboard was released in the hook's view: a new press of Esc
    // cancels the overlay, and a Left Shift tap on the other keyboard opens it.
    clock.current = Milliseconds(2000);
    devices[second_keyboard]->write(key_packet(2000, KEY_ESC, 1) + key_packet(2010, KEY_ESC, 0));
    ASSERT_TRUE(observer.dispatch_ready(Milliseconds(0)));
    // The whole list is compared, so the press must cancel once and the release must add nothing.
    EXPECT_EQ(actions.take(), std::vector<std::string>{"cancel"});
    // This tap lasts 90 ms, well within the limit, so it would fail to open only if something were
    // left over from the lost keyboard.
    EXPECT_TRUE(play({key(second_keyboard, 3000, KEY_LEFTSHIFT, 1),
                      key(second_keyboard, 3090, KEY_LEFTSHIFT, 0)}));
}

} // namespace
} // namespace zentrivo::linux_desktop
