/*
 * Checks the arithmetic between the compositor's logical layout and the program's desktop of
 * physical pixels, on hand-written outputs. desktop_monitors places the outputs, output_at goes
 * from a desktop pixel to an output and the pixel on it, and logical_pixel goes on from there to
 * the compositor's logical space. The three must agree on where an output starts, so the tests
 * share the same layouts: a second output at logical 1920 starts at 3840 once the largest scale is
 * 2.
 */
#include <gtest/gtest.h>

#include "platform/linux/wayland/wayland_desktop_layout.h"

namespace zentrivo::linux_desktop {
namespace {

WaylandOutputInfo output(const char* name, Point logical_position, Size logical_size, Size mode,
                         std::int32_t scale) {
    return {name, logical_position, logical_size, mode, scale};
}

// The part of a Monitor that the layout decides. Comparing this instead of the whole Monitor keeps
// the expected rows short, and the defaulted equality lets EXPECT_EQ compare whole vectors, order
// included.
struct Rectangle {
    Point position;
    Size size;
    double scale;
    bool operator==(const Rectangle&) const = default;
};

std::vector<Rectangle> rectangles(const std::vector<Monitor>& monitors) {
    std::vector<Rectangle> found;
    for (const Monitor& monitor : monitors) {
        found.push_back({monitor.position, monitor.size, monitor.scale_factor});
    }
    return found;
}

// Outputs side by side as compositors lay them out, in logical pixels. The program's desktop
// puts each at its logical position times the largest scale and gives it its physical pixels.
TEST(WaylandDesktopLayout, EachOutputSpansItsPhysicalPixelsWithoutOverlap) {
    struct Case {
        const char* name;
        std::vector<WaylandOutputInfo> outputs;
        std::vector<Rectangle> monitors;
    };
    // With scales 1 and 2 the unit is 2, so logical x 1920 becomes 3840 while A still ends at
    // 1920: a gap is allowed, an overlap is not. The fractional output keeps its mode's 2880
    // pixels, not 1920 times 2. Without a mode, 1280 times 2 gives 2560.
    const Case cases[] = {
        {"one output at scale 1",
         {output("A", {0, 0}, {1920, 1080}, {1920, 1080}, 1)},
         {{{0, 0}, {1920, 1080}, 1}}},
        {"scale 1, then scale 2 to its right",
         {output("A", {0, 0}, {1920, 1080}, {1920, 1080}, 1),
          output("B", {1920, 0}, {1280, 720}, {2560, 1440}, 2)},
         {{{0, 0}, {1920, 1080}, 1}, {{3840, 0}, {2560, 1440}, 2}}},
        {"scale 2 on the left: its physical width reaches the neighbour exactly",
         {output("B", {0, 0}, {1280, 720}, {2560, 1440}, 2),
          output("A", {1280, 0}, {1920, 1080}, {1920, 1080}, 1)},
         {{{0, 0}, {2560, 1440}, 2}, {{2560, 0}, {1920, 1080}, 1}}},
        {"a fractional 1.5, which wl_output rounds up to 2",
         {output("A", {0, 0}, {1920, 1080}, {1920, 1080}, 1),
          output("F", {1920, 0}, {1920, 1080}, {2880, 1620}, 2)},
         {{{0, 0}, {1920, 1080}, 1}, {{3840, 0}, {2880, 1620}, 2}}},
        {"an output above another",
         {output("A", {0, 0}, {1920, 1080}, {1920, 1080}, 1),
          output("B", {0, -720}, {1280, 720}, {2560, 1440}, 2)},
         {{{0, 0}, {1920, 1080}, 1}, {{0, -1440}, {2560, 1440}, 2}}},
        {"no mode announced: the logical size times the scale",
         {output("A", {0, 0}, {1280, 720}, {0, 0}, 2)},
         {{{0, 0}, {2560, 1440}, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rectangles(desktop_monitors(c.outputs)), c.monitors) << c.name;
    }
}

TEST(WaylandDesktopLayout, APointFindsItsOutputAndThePhysicalPixelOnIt) {
    const std::vector<WaylandOutputInfo> outputs = {
        output("A", {0, 0}, {1920, 1080}, {1920, 1080}, 1),
        output("B", {1920, 0}, {1280, 720}, {2560, 1440}, 2)};
    struct Case {
        Point pixel;
        std::optional<std::size_t> output;
        Point on_output;
    };
    // The ranges are half-open: B covers 3840 to 6399, so 3840 + 2559 is its last column and 3840
    // + 2560 already lies outside.
    const Case cases[] = {
        {{0, 0}, 0, {0, 0}},
        {{1919, 1079}, 0, {1919, 1079}},
        {{1920, 0}, std::nullopt, {}}, // between A's physical edge and B's start
        {{3840, 0}, 1, {0, 0}},
        {{3840 + 1037, 520}, 1, {1037, 520}},
        {{3840 + 2559, 1439}, 1, {2559, 1439}},
        {{3840 + 2560, 0}, std::nullopt, {}},
        {{-1, 0}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const std::optional<OutputPoint> found = output_at(outputs, c.pixel);
        // Must stop the test on a mismatch: once both sides agree, a found point guarantees that
        // c.output holds a value to dereference below.
        ASSERT_EQ(found.has_value(), c.output.has_value()) << c.pixel.x << "," << c.pixel.y;
        if (found) {
            EXPECT_EQ(found->output, *c.output) << c.pixel.x;
            EXPECT_EQ(found->pixel, c.on_output) << c.pixel.x;
        }
    }
}

// KWin's fake input places the pointer on a whole pixel of its logical space, which the
// compositor scales back to physical pixels: the logical pixel must be the one holding the pixel
// the grid chose, on scale 1, 2 and fractional outputs alike.
TEST(WaylandDesktopLayout, TheLogicalPixelHoldsThePhysicalPixelTheGridChose) {
    struct Case {
        const char* name;
        Point pixel;
        Point logical;
    };
    // B and C both announce scale 2, but C shows 1920 physical pixels on 1280 logical ones, a true
    // ratio of 1.5. Code that divided by the announced scale would pass on B and fail on C.
    const std::vector<WaylandOutputInfo> outputs = {
        output("A", {0, 0}, {1920, 1080}, {1920, 1080}, 1),
        output("B", {1920, 0}, {1280, 720}, {2560, 1440}, 2),
        output("C", {3200, 0}, {1280, 720}, {1920, 1080}, 2),
    };
    // The program's desktop unit is 2: B starts at 3840, C at 6400.
    const Case cases[] = {
        {"scale 1: the pixel itself", {1000, 700}, {1000, 700}},
        {"scale 1: the last pixel", {1919, 1079}, {1919, 1079}},
        {"scale 2: an even pixel, the left half of its logical pixel",
         {3840 + 1000, 500},
         {1920 + 500, 250}},
        {"scale 2: an odd pixel, the right half of its logical pixel",
         {3840 + 1001, 3},
         {1920 + 500, 1}},
        {"scale 2: the last pixel", {3840 + 2559, 1439}, {1920 + 1279, 719}},
        {"fractional 1.5", {6400 + 1001, 1}, {3200 + 667, 0}},
        {"fractional 1.5: the last pixel", {6400 + 1919, 1079}, {3200 + 1279, 719}},
    };
    for (const Case& c : cases) {
        // For desktop x 7401 the output is C, which starts at 6400, so the pixel on it is 1001.
        // Divided by 1.5 that is 667.3, rounded down to 667, and C's logical start of 3200 makes
        // it 3867.
        const std::optional<Point> logical = logical_pixel(outputs, c.pixel);
        ASSERT_TRUE(logical) << c.name;
        EXPECT_EQ(*logical, c.logical) << c.name;
        // The logical pixel spans the grid's physical pixel once scaled back.
        const WaylandOutputInfo& out = outputs[output_at(outputs, c.pixel)->output];
        const Point on_output = output_at(outputs, c.pixel)->pixel;
        // Taken from the mode and the logical width, since the announced scale is rounded up on
        // fractional outputs.
        const double ratio = static_cast<double>(out.mode.width) / out.logical_size.width;
        const double start = (logical->x - out.logical_position.x) * ratio;
        // Logical pixel 667 at ratio 1.5 starts at 1000.5 and ends before 1002, so it holds
        // physical pixel 1001. Rounding up to 668 would start at 1002 and fail here.
        EXPECT_LE(start, on_output.x) << c.name;
        EXPECT_LT(on_output.x, start + ratio) << c.name;
    }
    EXPECT_FALSE(logical_pixel(outputs, {3000, 0})) << "between A and B: no output";
}

} // namespace
} // namespace zentrivo::linux_desktop
