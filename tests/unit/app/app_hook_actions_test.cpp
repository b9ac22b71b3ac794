/*
 * Checks which effects of the key processing happen at once and which wait for the main thread. A
 * test calls an action, looks at the flags and the recorded effects, then lets run_main_tasks
 * carry out the queued work and looks again. Releasing a held button and clearing the active flag
 * are immediate; showing, hiding and page events are queued. Reading the effects also empties the
 * record, so each check sees only what is new.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app_hook_actions.h"
#include "app/overlay_activation.h"
#include "overlay/overlay_window.h"
#include "pointer/mouse_actions.h"
#include "unit/support/pointer_overlay_fixture.h"

namespace zentrivo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int LEFT_UP = 0x0004;

// The program's side of the key processing, on the sim: what each path does to the world.
class ProgramHookActions : public testing::PointerOverlayTest {
protected:
    // Leaves the overlay visible with the left button down and drops the effects of getting there.
    // A failed ASSERT ends only this helper, not the test that called it.
    void show_with_drag_held() {
        ASSERT_TRUE(show_overlay(app.overlay()).ok());
        ASSERT_TRUE(perform_at_pointer(app.drag_guarded_mouse(), MouseAction::Down).ok());
        (void)effects();
    }

    AppHookActions actions{app};
};

TEST_F(ProgramHookActions, CancelEndsTheDragAndStopsCapturingAtOnceThenHidesOnTheMainThread) {
    show_with_drag_held();
    actions.cancel_overlay();
    EXPECT_FALSE(flags().overlay_active);
    EXPECT_FALSE(flags().left_button_held);
    // The button release is the only effect so far; without it the drag would go on until the main
    // thread got its turn.
    EXPECT_THAT(summary(), ElementsAre("input " + std::to_string(LEFT_UP)));
    EXPECT_TRUE(overlay().visible) << "the hide waits for the main thread";

    world().run_main_tasks();
    EXPECT_THAT(summary(), ElementsAre("overlay hide"));
    EXPECT_FALSE(overlay().visible);
}

TEST_F(ProgramHookActions,
       EmergencySwitchOffEndsTheDragAndStopsCapturingAtOnceThenHidesOnTheMainThread) {
    show_with_drag_held();
    actions.emergency_switched_off();
    EXPECT_FALSE(flags().overlay_active);
    EXPECT_THAT(summary(), ElementsAre("input " + std::to_string(LEFT_UP)));
    EXPECT_TRUE(overlay().visible) << "the window map is not read from the hook thread";

    world().run_main_tasks();
    EXPECT_THAT(summary(), ElementsAre("overlay hide"));
    EXPECT_FALSE(overlay().visible);
}

// The visibility is decided when the queued task runs, not when the action is called. Nothing is
// sent while the overlay is hidden or after its window is gone.
TEST_F(ProgramHookActions, SendBackReachesOnlyAVisibleOverlayFromTheMainThread) {
    actions.send_back();
    world().run_main_tasks();
    EXPECT_THAT(effects(), IsEmpty());

    ASSERT_TRUE(show_overlay(app.overlay()).ok());
    (void)effects();
    actions.send_back();
    EXPECT_THAT(effects(), IsEmpty()) << "the visibility is the main thread's to read";
    world().run_main_tasks();
    const auto sent = effects();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["emit"], "overlay-control");
    EXPECT_EQ(sent[0]["payload"], "back");

    world().windows.remove("overlay");
    actions.send_back();
    world().run_main_tasks();
    EXPECT_THAT(effects(), IsEmpty());
}

TEST_F(ProgramHookActions, ActivationShowsTheOverlayOnTheMainThread) {
    // Until the queued task has run, the call alone leaves the window hidden.
    actions.activate_overlay();
    EXPECT_FALSE(overlay().visible);
    world().run_main_tasks();
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(flags().overlay_active);
}

TEST_F(ProgramHookActions, OverlayKeyIsBroadcastFromTheMainThreadAndAFailedEmissionIsIgnored) {
    actions.emit_overlay_key(R"({"key":"A","down":true,"ctrl":false,"alt":false,"shift":false})");
    EXPECT_THAT(effects(), IsEmpty()) << "the page event waits for the main thread";
    world().run_main_tasks();
    const auto sent = effects();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["emit"], "overlay-key");
    EXPECT_EQ(sent[0]["payload"]["key"], "A");

    // Makes the next emission fail with error 5. The task must swallow the error, since the caller
    // has long returned and nobody is left to receive it.
    world().failures["emit"] = 5;
    actions.emit_overlay_key(R"({"key":"A","down":false,"ctrl":false,"alt":false,"shift":false})");
    world().run_main_tasks();
    EXPECT_THAT(effects(), IsEmpty());
}

TEST_F(ProgramHookActions, RegisteredShortcutShowsTheOverlayOnPressUnlessSwitchedOff) {
    struct Case {
        ShortcutState state;
        bool emergency_disabled;
        bool shows;
    };
    const Case cases[] = {{ShortcutState::pressed, false, true},
                          {ShortcutState::released, false, false},
                          {ShortcutState::pressed, true, false}};
    for (const Case& c : cases) {
        // The first case leaves the overlay visible, so it is hidden before each one; otherwise
        // the release and the switched-off press would find it showing.
        ASSERT_TRUE(hide_overlay(app.shell(), app.overlay_active()).ok());
        flags().emergency_disabled = c.emergency_disabled;
        on_activation_shortcut(app, "Ctrl+Alt+K", c.state);
        EXPECT_EQ(overlay().visible, c.shows);
    }
}

} // namespace
} // namespace zentrivo
