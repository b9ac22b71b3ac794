/*
 * Registers global shortcuts with a real X server, types them with a fake keyboard and checks who
 * receives them. A registered combination should reach the service's handler and stay away from
 * the recording window, and an unregistered one the other way round. The service reports through
 * the GLib main loop, so a test has to let that loop run before it looks at what was received.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/linux/x11_api.h"

#include "platform/linux/x11_key_grabs.h"
#include "platform/linux/x11_shortcut_service.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

using testing::FakeKeyboard;
using testing::RecordingWindow;
using testing::wait_for;
using Lines = std::vector<std::string>;

class ShortcutServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        service.set_handler([this](const std::string& text, ShortcutState state) {
            received.push_back(text + (state == ShortcutState::pressed ? " pressed" : " released"));
        });
    }
    // Drops the grabs while `received` still exists: members are destroyed in reverse order, so it
    // goes before the service whose handler writes to it.
    void TearDown() override { (void)service.unregister_all(); }

    void press_combination(const std::string& key) {
        keyboard.press("Control_L");
        keyboard.press("Alt_L");
        keyboard.tap(key);
        keyboard.release("Alt_L");
        keyboard.release("Control_L");
    }

    X11ShortcutService service;
    Lines received;
    RecordingWindow window;
    FakeKeyboard keyboard;
};

TEST_F(ShortcutServiceTest, ARegisteredCombinationReachesTheHandlerAndNoApplication) {
    ASSERT_TRUE(service.register_shortcut("Ctrl+Alt+K").ok());
    press_combination("k");
    EXPECT_TRUE(wait_for([&] { return received.size() >= 2; }));
    EXPECT_EQ(received, (Lines{"Ctrl+Alt+K pressed", "Ctrl+Alt+K released"}));
    // The window may still see Ctrl and Alt themselves; just the lines for the K key are ruled
    // out.
    for (const std::string& line : window.collect()) {
        EXPECT_FALSE(line.ends_with(" k")) << line;
    }
}

TEST_F(ShortcutServiceTest, CapsLockDoesNotStopTheCombination) {
    ASSERT_TRUE(service.register_shortcut("Ctrl+Shift+F8").ok());
    // Caps Lock adds a bit to the modifier state, and an X key grab matches that state exactly, so
    // a grab for Ctrl+Shift alone would miss this press. The second tap switches the lock off
    // again for later tests.
    keyboard.tap("Caps_Lock");
    keyboard.press("Control_L");
    keyboard.press("Shift_L");
    keyboard.tap("F8");
    keyboard.release("Shift_L");
    keyboard.release("Control_L");
    keyboard.tap("Caps_Lock");
    EXPECT_TRUE(wait_for([&] { return received.size() >= 2; }));
    EXPECT_EQ(received, (Lines{"Ctrl+Shift+F8 pressed", "Ctrl+Shift+F8 released"}));
}

TEST_F(ShortcutServiceTest, UnregisteredCombinationsGoBackToTheApplications) {
    ASSERT_TRUE(service.register_shortcut("Ctrl+Alt+K").ok());
    ASSERT_TRUE(service.unregister_all().ok());
    window.collect();
    press_combination("k");
    const Lines lines = window.collect();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "key press k"), lines.end());
    // Runs what is pending without blocking, so a shortcut wrongly reported would be in `received`
    // before it is checked.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(ShortcutServiceTest, RefusalsNameTheirCause) {
    // Another client holds Ctrl+Alt+J.
    DisplayPtr other(XOpenDisplay(nullptr));
    const KeyCode j = XKeysymToKeycode(other.get(), XK_j);
    // X ties a grab to the connection that made it, and `other` stays open until the test ends.
    // The service's own attempt therefore meets BadAccess.
    ASSERT_EQ(grab_key_with_lock_variants(other.get(), j, ControlMask | Mod1Mask), 0);
    const Status taken = service.register_shortcut("Ctrl+Alt+J");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "\"Ctrl+Alt+J\" is already taken by another program (X error "
                             "BadAccess)");

    const Status malformed = service.register_shortcut("Ctrl+Hyper+K");
    ASSERT_FALSE(malformed.ok());
    EXPECT_NE(malformed.error().find("Hyper"), std::string::npos);

    ASSERT_TRUE(service.register_shortcut("Ctrl+Alt+K").ok());
    // The same service asking again is refused too, so a combination must be unregistered before
    // it is registered anew.
    const Status twice = service.register_shortcut("Ctrl+Alt+K");
    EXPECT_FALSE(twice.ok());
}

} // namespace
} // namespace zentrivo::linux_desktop
