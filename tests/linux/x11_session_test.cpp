/*
 * Checks the two texts built from a SessionEnvironment, which holds the X display, the Wayland
 * display and the session type as optional strings: the notice for Wayland sessions and the
 * message for an X display that is missing or cannot be opened.
 */
#include <gtest/gtest.h>

#include "platform/linux/x11_session.h"

namespace zentrivo::linux_desktop {
namespace {

TEST(X11Session, OnlyAWaylandSessionGetsTheNotice) {
    struct Case {
        const char* name;
        SessionEnvironment session;
        bool notice;
    };
    // Both halves must agree: "wayland-0" with the type "x11" gives no notice, and neither does
    // the type "wayland" without a Wayland display.
    const Case cases[] = {
        {"Wayland with XWayland", {":0", "wayland-0", "wayland"}, true},
        {"Wayland display but an X11 session", {":0", "wayland-0", "x11"}, false},
        {"Wayland session type without a Wayland display", {":0", std::nullopt, "wayland"}, false},
        {"plain X11", {":0", std::nullopt, "x11"}, false},
        {"nothing said", {":0", std::nullopt, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wayland_session_notice(c.session).has_value(), c.notice) << c.name;
    }
    EXPECT_EQ(wayland_session_notice({":0", "wayland-0", "wayland"}),
              "This is a Wayland session: Zentrivo works with X11 applications only, and cannot "
              "see keys typed into Wayland applications nor move the pointer over them.");
}

TEST(X11Session, NoDisplayTextsSayWhatIsMissing) {
    EXPECT_EQ(no_x_display_text({std::nullopt, std::nullopt, std::nullopt}),
              "No X display is set (DISPLAY is empty); Zentrivo needs an X11 session");
    EXPECT_EQ(no_x_display_text({std::nullopt, "wayland-0", "wayland"}),
              "This Wayland session offers no X display (DISPLAY is not set; is XWayland switched "
              "off?), and Zentrivo works through X11 only");
    // Once a display is named, the message quotes it and reports a failed open instead of an unset
    // DISPLAY.
    EXPECT_EQ(no_x_display_text({":7", std::nullopt, std::nullopt}),
              "Unable to open the X display \":7\"; Zentrivo needs an X11 session or XWayland");
}

} // namespace
} // namespace zentrivo::linux_desktop
