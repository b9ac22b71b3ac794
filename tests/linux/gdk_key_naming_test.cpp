#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/linux/wayland/gdk_key_naming.h"

namespace zentrivo::linux_desktop {
namespace {

// The overlay's keys on Wayland arrive as GDK key events; they must be named as the X11 hook
// names the same keys, so that the page sees the same overlay keys on both.
class GdkKeyNamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_widget_realize(window_);
    }
    void TearDown() override { gtk_widget_destroy(window_); }

    std::uint32_t name(guint16 keycode, guint keyval) {
        GdkEventKey event{};
        event.type = GDK_KEY_PRESS;
        event.window = gtk_widget_get_window(window_);
        event.hardware_keycode = keycode;
        event.keyval = keyval;
        return gdk_key_virtual_key(event);
    }

    GtkWidget* window_ = nullptr;
};

TEST_F(GdkKeyNamingTest, AlphabetKeysByPlaceOthersByTheirUnshiftedSymbol) {
    struct Case {
        const char* name;
        guint16 keycode; // X keycodes: the kernel's plus 8
        guint keyval;
        std::uint32_t virtual_key;
    };
    const Case cases[] = {
        {"A as typed", 38, GDK_KEY_a, 0x41},
        {"A with Shift", 38, GDK_KEY_A, 0x41},
        {"the key in A's place on a French layout types q", 38, GDK_KEY_q, 0x41},
        {"semicolon's place", 47, GDK_KEY_semicolon, 0xBA},
        {"1 with Shift is still 1", 10, GDK_KEY_exclam, 0x31},
        {"Escape", 9, GDK_KEY_Escape, 0x1B},
        {"BackSpace", 22, GDK_KEY_BackSpace, 0x08},
        {"Left arrow", 113, GDK_KEY_Left, 0x25},
        {"Right arrow", 114, GDK_KEY_Right, 0x27},
        {"Left Shift", 50, GDK_KEY_Shift_L, 0xA0},
        {"Right Shift", 62, GDK_KEY_Shift_R, 0xA1},
        {"space", 65, GDK_KEY_space, 0x20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(name(c.keycode, c.keyval), c.virtual_key) << c.name;
    }
}

} // namespace
} // namespace zentrivo::linux_desktop
