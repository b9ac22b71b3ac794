#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/linux/wayland/wayland_pointer_mouse.h"

namespace zentrivo::linux_desktop {
namespace {

// Without a compositor every action is refused with a text that says the pointer could not be
// moved and why, and closes the overlay; none of them may hang or pretend to have worked.
TEST(WaylandPointerMouseTest, WithoutACompositorEveryActionIsRefusedAndSaysWhy) {
    const char* saved = std::getenv("WAYLAND_DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("WAYLAND_DISPLAY", "/nonexistent/zentrivo-test-compositor", 1);
    WaylandDesktopConnection connection;
    int closings = 0;
    WaylandPointerMouse mouse(connection, [&closings] { ++closings; });
    const std::string refusal = std::string(WAYLAND_POINTER_REFUSED) +
                                "cannot connect to the compositor: No such file or directory";
    const Status results[] = {mouse.move_to({10, 10}), mouse.move_by(3, 4),
                              mouse.press(MouseButton::left), mouse.release(MouseButton::left),
                              mouse.turn_wheel(WheelAxis::vertical, 120)};
    for (const Status& result : results) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), refusal);
    }
    // Each refusal closes the overlay, which would otherwise wait for a point it cannot reach.
    EXPECT_EQ(closings, 5);
    EXPECT_FALSE(connection.focused_output().ok());
    if (saved != nullptr) {
        ::setenv("WAYLAND_DISPLAY", previous.c_str(), 1);
    } else {
        ::unsetenv("WAYLAND_DISPLAY");
    }
}

} // namespace
} // namespace zentrivo::linux_desktop
