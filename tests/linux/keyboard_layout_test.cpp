#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "platform/linux/x11_api.h"

#include "keyboard_layout_support.h"
#include "platform/linux/x11_keyboard_layout.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

using testing::joined;
using testing::set_layout;
using testing::wait_for;

// The X server's layout changes under the program, as a panel's switcher changes it: the labels
// follow the new keymap and the active group, from GDK's own connection.
class X11KeyboardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        set_layout("us");
        layout.follow_gdk_display();
    }
    void TearDown() override { set_layout("us"); }

    // Serves GDK's events (the XKB notifications among them) until the labels are `expected`.
    bool labels_become(const std::string& expected) {
        return wait_for([&] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return joined(layout.key_labels()) == expected;
        });
    }

    X11KeyboardLayout layout;
};

TEST_F(X11KeyboardLayoutTest, FollowsTheKeymapAndTheActiveGroup) {
    EXPECT_EQ(joined(layout.key_labels()), "QWERTYUIOPASDFGHJKL;ZXCVBNM,./");
    set_layout("fr");
    EXPECT_TRUE(labels_become("AZERTYUIOPQSDFGHJKLMWXCVBN,;:!")) << joined(layout.key_labels());
    set_layout("us,de");
    EXPECT_TRUE(labels_become("QWERTYUIOPASDFGHJKL;ZXCVBNM,./")) << joined(layout.key_labels());
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XkbLockGroup(display, XkbUseCoreKbd, 1);
    XFlush(display);
    EXPECT_TRUE(labels_become("QWERTZUIOPASDFGHJKLÖYXCVBNM,.-")) << joined(layout.key_labels());
    XkbLockGroup(display, XkbUseCoreKbd, 0);
    XFlush(display);
    EXPECT_TRUE(labels_become("QWERTYUIOPASDFGHJKL;ZXCVBNM,./")) << joined(layout.key_labels());
}

} // namespace
} // namespace zentrivo::linux_desktop
