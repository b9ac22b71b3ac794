/*
 * Runs opening, hiding, cancelling and free-cursor entry against a simulated desktop in which
 * completed window calls, mouse input and page events leave effects behind. `summary()` turns
 * those effects into short lines, and reading them through it or through `effects()` empties the
 * record, so each check sees just what happened since the last reading. A test makes an operation
 * fail by storing an error code under its name in `world().failures`, then checks the returned
 * text, how far the steps got and whether `overlay_active` ended up true or false.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/overlay_cancel.h"
#include "overlay/monitor_switching.h"
#include "overlay/overlay_window.h"
#include "pointer/mouse_actions.h"
#include "unit/support/pointer_overlay_fixture.h"

namespace zentrivo {
namespace {

using testing::monitor_at;
using testing::PointerOverlayTest;
using Lines = std::vector<std::string>;

// The effects of one successful opening, in order. Tests also rely on the positions: a label
// message is expected at index 2, right after position and size, and the reset event must stay
// last because one test cuts it off.
const Lines SHOWN_ON_PRIMARY = {
    "overlay position", "overlay size",    "overlay focusable",  "overlay ignore_cursor",
    "overlay show",     "overlay topmost", "emit overlay-reset",
};

class OverlayWindow : public PointerOverlayTest {
protected:
    // Removes the window from the simulated desktop, so that later calls that look it up return
    // "overlay window missing".
    void remove_overlay_window() { world().windows.remove("overlay"); }
};

// A keyboard backend that only records what it learns of the overlay's capture, like the X11
// backend that grabs the overlay's keys ahead of time.
class CaptureRecordingKeyboard final : public KeyboardHookBackend {
public:
    // One entry per notice, repeats included, so a missing or doubled notice changes the list.
    std::vector<bool> captures;

    // The test hands this backend straight to the flag and installs no hook, so failing here
    // affects nothing it checks.
    Status install(KeyEventHandler&) override { return failure("not installed"); }
    std::string start_timed_out_text() const override { return "timed out"; }
    void pump_messages() override {}
    void capture_changed(bool capturing) noexcept override { captures.push_back(capturing); }
};

// The five notices are the opening (true), the hide (false), free cursor (true), the hide without
// a window (false) and the direct `exchange` (true).
TEST_F(OverlayWindow, EveryChangeOfTheCaptureReachesTheKeyboardBackendEvenWhenTheHideFails) {
    CaptureRecordingKeyboard keyboard;
    // Shares the fixture's flag but reports to the recording keyboard, so the state can be read
    // through `flags()` and the notices through `keyboard`.
    const OverlayActiveFlag capture(flags().overlay_active, keyboard);
    // Put together by hand so that opening the overlay goes through `capture` above; the tests
    // below use `app.overlay()` instead.
    const OverlayServices overlay{
        app.shell(), displays(), app.files(), capture, flags().overlay_placed, app.key_labels()};
    ASSERT_TRUE(show_overlay(overlay).ok());
    EXPECT_TRUE(flags().overlay_active);
    ASSERT_TRUE(hide_overlay(app.shell(), capture).ok());
    ASSERT_TRUE(enter_free_cursor(overlay).ok());
    remove_overlay_window();
    EXPECT_EQ(hide_overlay(app.shell(), capture).error(), "overlay window missing");
    EXPECT_FALSE(flags().overlay_active);
    // `exchange` returns the former value, false because the failed hide had already cleared it,
    // and its change to true makes the fifth notice.
    EXPECT_EQ(capture.exchange(true), false);
    EXPECT_THAT(keyboard.captures, ::testing::ElementsAre(true, false, true, false, true));
}

TEST_F(OverlayWindow, PreparingSwitchesAnimationsOffAndHides) {
    // Set directly, which leaves no effect, so the false checked at the end has to come from the
    // hide.
    overlay().visible = true;
    prepare_overlay_window(app.shell());
    EXPECT_EQ(summary(), (Lines{"overlay transitions_off", "overlay hide"}));
    EXPECT_FALSE(overlay().visible);
}

TEST_F(OverlayWindow, PreparingIgnoresFailuresAndAMissingWindow) {
    world().failures["window_hide"] = 1400;
    prepare_overlay_window(app.shell());
    // A failed operation leaves no line: the hide was refused, yet switching off the transitions
    // before it still counts.
    EXPECT_EQ(summary(), (Lines{"overlay transitions_off"}));
    remove_overlay_window();
    prepare_overlay_window(app.shell());
    EXPECT_TRUE(effects().empty());
}

TEST_F(OverlayWindow, ShowingPlacesStylesRaisesThenActivatesAndResets) {
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    // Read once and kept, since both the lines and the payload are needed and a second reading
    // would find nothing.
    const auto done = effects();
    EXPECT_EQ(summary_of(done), SHOWN_ON_PRIMARY);
    EXPECT_EQ(done.back()["payload"], nullptr);
    EXPECT_TRUE(flags().overlay_active);
    EXPECT_TRUE(overlay().visible);
    // The overlay opens without being able to take the focus.
    EXPECT_FALSE(overlay().focusable);
    EXPECT_FALSE(overlay().focused);
    EXPECT_TRUE(overlay().ignore_cursor);
    EXPECT_TRUE(overlay().topmost);
}

// An overlay that is already open gets no shortcut: the second opening places, styles, shows and
// resets again, giving the seven lines twice.
TEST_F(OverlayWindow, ShowingTwiceRunsEveryStepAgain) {
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    Lines twice = SHOWN_ON_PRIMARY;
    twice.insert(twice.end(), SHOWN_ON_PRIMARY.begin(), SHOWN_ON_PRIMARY.end());
    EXPECT_EQ(summary(), twice);
    EXPECT_TRUE(overlay().visible);
}

// The pages start with the keys' names as labels; an opening tells them of another layout once,
// before the window shows, and a failed telling is tried again at the next opening.
TEST_F(OverlayWindow, AnOpeningTellsThePagesOfANewLayoutOnce) {
    // Thirty characters in the order of the key places: index 0 puts "A" on Q, index 19 puts "M"
    // on ";" and index 29 puts "!" on "/".
    const std::string french = "AZERTYUIOPQSDFGHJKLMWXCVBN,;:!";
    KeyLabels labels;
    for (std::size_t index = 0; index < labels.size(); ++index) {
        labels[index] = std::string(1, french[index]);
    }
    world().key_labels = labels;
    // The label message is the first event of this opening, so the failure strikes there and the
    // window is never shown.
    world().failures["emit"] = 8;
    EXPECT_FALSE(show_overlay(app.overlay()).ok());
    EXPECT_EQ(summary(), (Lines{"overlay position", "overlay size"}));
    world().failures.clear();

    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    const auto done = effects();
    Lines shown = SHOWN_ON_PRIMARY;
    // Index 2 lies between "overlay size" and "overlay focusable", so the pages have the new
    // labels before the window appears.
    shown.insert(shown.begin() + 2, "emit key-labels");
    EXPECT_EQ(summary_of(done), shown);
    const nlohmann::json payload = done[2]["payload"];
    EXPECT_EQ(payload.size(), 30U);
    EXPECT_EQ(payload["Q"], "A");
    EXPECT_EQ(payload[";"], "M");
    EXPECT_EQ(payload["/"], "!");

    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    EXPECT_EQ(summary(), SHOWN_ON_PRIMARY) << "the pages know these labels already";
    // Returning to the default labels is a change like any other, so they are sent again, with "/"
    // labelled "/".
    world().key_labels = place_name_labels();
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    const auto back_to_us = effects();
    EXPECT_EQ(back_to_us[2]["payload"]["/"], "/");
}

TEST_F(OverlayWindow, AFailedShowStepLeavesTheFlagAndEmitsNothing) {
    struct Case {
        const char* operation;
        Lines done;
    };
    // Each case pairs the failing operation with the lines completed before it. With "window_show"
    // failing, for example, placing and styling are done, which makes four lines, and neither
    // "overlay show" nor anything after it appears.
    const Case cases[] = {
        {"window_position", {}},
        {"window_size", {"overlay position"}},
        {"window_show",
         {"overlay position", "overlay size", "overlay focusable", "overlay ignore_cursor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Assigning the whole map also drops the failure of the previous case.
        world().failures = {{c.operation, 5}};
        EXPECT_EQ(show_overlay(app.overlay()).error(), "Access is denied. (os error 5)");
        EXPECT_FALSE(flags().overlay_active);
        EXPECT_EQ(summary(), c.done);
    }
}

TEST_F(OverlayWindow, AFailedResetEventIsReportedAfterTheOverlayIsActive) {
    // The labels have not changed here, so the first event to fail is the reset at the very end,
    // when the window is up and the flag set. A caller can thus get an error while the overlay is
    // active.
    world().failures["emit"] = 8;
    EXPECT_EQ(show_overlay(app.overlay()).error(),
              "Not enough memory resources are available to process this command. (os error 8)");
    EXPECT_TRUE(flags().overlay_active);
    const Lines done = summary();
    EXPECT_EQ(done, Lines(SHOWN_ON_PRIMARY.begin(), SHOWN_ON_PRIMARY.end() - 1));
}

TEST_F(OverlayWindow, AMissingWindowIsNamedAndHidingStillStopsTheCapture) {
    remove_overlay_window();
    EXPECT_EQ(show_overlay(app.overlay()).error(), "overlay window missing");
    EXPECT_FALSE(flags().overlay_active);
    // Set by hand, since no opening can succeed without a window; the hide must clear it even
    // though it then returns an error.
    app.overlay_active().set(true);
    EXPECT_EQ(hide_overlay(app.shell(), app.overlay_active()).error(), "overlay window missing");
    EXPECT_FALSE(flags().overlay_active);
    EXPECT_EQ(enter_free_cursor(app.overlay()).error(), "overlay window missing");
    EXPECT_TRUE(effects().empty());
}

TEST_F(OverlayWindow, HidingClearsTheFlagFirstWhateverHappensNext) {
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    (void)effects();
    world().failures["window_hide"] = 1400;
    EXPECT_EQ(hide_overlay(app.shell(), app.overlay_active()).error(),
              "Invalid window handle. (os error 1400)");
    EXPECT_FALSE(flags().overlay_active);
    // The refused hide leaves the window on screen while the flag is already false. Were the flag
    // cleared only after a successful hide, the capture would go on here.
    EXPECT_TRUE(overlay().visible);
    world().failures.clear();
    ASSERT_TRUE(hide_overlay(app.shell(), app.overlay_active()).ok());
    // Hiding a hidden overlay succeeds and still calls the window, hence two "overlay hide" lines.
    ASSERT_TRUE(hide_overlay(app.shell(), app.overlay_active()).ok());
    EXPECT_EQ(summary(), (Lines{"overlay hide", "overlay hide"}));
    EXPECT_FALSE(overlay().visible);
    EXPECT_FALSE(flags().overlay_active);
}

TEST_F(OverlayWindow, CancellingReleasesAHeldButtonBeforeHiding) {
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
    (void)effects();
    ASSERT_TRUE(cancel_overlay(app).ok());
    // "input 4" is the release of the left button, and it has to come before the hide.
    EXPECT_EQ(summary(), (Lines{"input 4", "overlay hide"}));
    EXPECT_FALSE(flags().left_button_held);
    EXPECT_FALSE(world().left_button_down);
    // With nothing held any more, neither this release nor the second cancel sends input: the next
    // summary holds the hide alone.
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Up).ok());
    ASSERT_TRUE(cancel_overlay(app).ok());
    EXPECT_EQ(summary(), (Lines{"overlay hide"}));
}

TEST_F(OverlayWindow, CancellingWithoutAWindowStillReleases) {
    ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
    (void)effects();
    remove_overlay_window();
    // The error comes from the hide; the button was released before it, as the next line shows.
    EXPECT_EQ(cancel_overlay(app).error(), "overlay window missing");
    EXPECT_EQ(summary(), (Lines{"input 4"}));
}

// Free cursor is a full opening followed by one more event, so the pages get "overlay-reset"
// before "enter-free-cursor".
TEST_F(OverlayWindow, EnteringFreeCursorShowsThenSendsBothEventsInOrder) {
    ASSERT_TRUE(enter_free_cursor(app.overlay()).ok());
    const auto done = effects();
    Lines expected = SHOWN_ON_PRIMARY;
    expected.push_back("emit enter-free-cursor");
    EXPECT_EQ(summary_of(done), expected);
    EXPECT_EQ(done.back()["payload"], nullptr);
    EXPECT_TRUE(flags().overlay_active);
}

TEST_F(OverlayWindow, EnteringFreeCursorStopsAtAFailedShow) {
    world().failures["window_show"] = 5;
    EXPECT_EQ(enter_free_cursor(app.overlay()).error(), "Access is denied. (os error 5)");
    for (const Lines::value_type& line : summary()) {
        // `rfind` with position 0 can match only at the start of the line, which makes this a test
        // for the prefix "emit".
        EXPECT_EQ(line.rfind("emit", 0), std::string::npos) << line;
    }
}

TEST_F(OverlayWindow, ReopeningKeepsASwitchedMonitorUnlessFollowingThePointer) {
    // The second monitor starts at x = 1920, so the overlay's position alone tells which monitor
    // it is on.
    set_monitors({monitor_at(0, 0, 1920, 1080), monitor_at(1920, 0, 2560, 1440)});
    write_settings({{"follow_pointer_monitor", false}});
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    ASSERT_TRUE(switch_overlay_monitor(displays(), shell(), "overlay", 1).ok());
    ASSERT_TRUE(hide_overlay(app.shell(), app.overlay_active()).ok());
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    // The switch outlives hiding and reopening while `follow_pointer_monitor` is off.
    EXPECT_EQ(overlay().position, (Point{1920, 0}));

    write_settings({{"follow_pointer_monitor", true}});
    ASSERT_TRUE(hide_overlay(app.shell(), app.overlay_active()).ok());
    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    // With following on, the next opening drops the switched monitor and goes to the first one,
    // taking its size as well.
    EXPECT_EQ(overlay().position, (Point{0, 0}));
    EXPECT_EQ(overlay().size, (Size{1920, 1080}));
}

} // namespace
} // namespace zentrivo
