#include <gtest/gtest.h>

#include "platform/linux/wayland/wayland_output_description.h"

namespace zentrivo::linux_desktop {
namespace {

// A newly bound output describes itself event by event; until `done` it is unknown, so that an
// opening never places the overlay with an output that has no name or size yet.
TEST(WaylandOutputDescription, AnOutputIsUnknownUntilItsFirstDone) {
    WaylandOutputDescription output;
    output.pending().name = "HEADLESS-2";
    output.pending().mode = {2560, 1440};
    EXPECT_FALSE(output.described());
    EXPECT_TRUE(output.close());
    EXPECT_TRUE(output.described());
    EXPECT_EQ(output.info().name, "HEADLESS-2");
    EXPECT_EQ(output.info().mode, (Size{2560, 1440}));
}

// A re-scale comes as a new mode, logical size and scale, closed by one `done`: before it the
// reader sees the whole old description, after it the whole new one.
TEST(WaylandOutputDescription, AChangeIsSeenWholeOnceDoneClosesIt) {
    WaylandOutputDescription output;
    output.pending() = {"HEADLESS-2", {1920, 0}, {1920, 1080}, {1920, 1080}, 1};
    output.close();
    output.pending().mode = {2560, 1440};
    output.pending().scale = 2;
    EXPECT_EQ(output.info().mode, (Size{1920, 1080}));
    EXPECT_EQ(output.info().scale, 1);
    output.pending().logical_size = {1280, 720};
    EXPECT_TRUE(output.close());
    EXPECT_EQ(output.info(),
              (WaylandOutputInfo{"HEADLESS-2", {1920, 0}, {1280, 720}, {2560, 1440}, 2}));
    // A `done` that repeats the description changes nothing.
    EXPECT_FALSE(output.close());
}

} // namespace
} // namespace zentrivo::linux_desktop
