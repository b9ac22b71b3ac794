#include <gtest/gtest.h>

#include "platform/linux/wayland/wayland_desktop_layout.h"

namespace zentrivo::linux_desktop {
namespace {

WaylandOutputInfo output(const char* name, Point logical_position, Size logical_size, Size mode,
                         std::int32_t scale) {
    return {name, logical_position, logical_size, mode, scale};
}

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
        ASSERT_EQ(found.has_value(), c.output.has_value()) << c.pixel.x << "," << c.pixel.y;
        if (found) {
            EXPECT_EQ(found->output, *c.output) << c.pixel.x;
            EXPECT_EQ(found->pixel, c.on_output) << c.pixel.x;
        }
    }
}

} // namespace
} // namespace zentrivo::linux_desktop
