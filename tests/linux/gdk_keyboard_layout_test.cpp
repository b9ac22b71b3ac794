#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "keyboard_layout_support.h"
#include "platform/linux/wayland/gdk_keyboard_layout.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

using testing::joined;
using testing::set_layout;
using testing::wait_for;

// On Wayland the labels come from GDK's keymap, whichever backend fills it: here GDK's X11 one,
// which follows the server's keymap as GDK's Wayland one follows the compositor's.
class GdkKeyboardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        set_layout("us,de");
    }
    void TearDown() override { set_layout("us"); }

    bool labels_become(const std::string& expected) {
        return wait_for([&] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return joined(layout.key_labels()) == expected;
        });
    }

    GdkKeyboardLayout layout;
};

TEST_F(GdkKeyboardLayoutTest, FollowsTheGroupOfTheOverlaysKeysAndTheKeymap) {
    EXPECT_TRUE(labels_become("QWERTYUIOPASDFGHJKL;ZXCVBNM,./")) << joined(layout.key_labels());
    layout.note_group(1);
    EXPECT_EQ(joined(layout.key_labels()), "QWERTZUIOPASDFGHJKLÖYXCVBNM,.-");
    // A keymap with one group: the second group wraps to the first, as XKB types it.
    set_layout("fr");
    EXPECT_TRUE(labels_become("AZERTYUIOPQSDFGHJKLMWXCVBN,;:!")) << joined(layout.key_labels());
    layout.note_group(0);
    EXPECT_EQ(joined(layout.key_labels()), "AZERTYUIOPQSDFGHJKLMWXCVBN,;:!");
}

} // namespace
} // namespace zentrivo::linux_desktop
