/*
 * Checks the functions that turn pointer actions into SendInput records, comparing the records as
 * plain data without injecting anything. The first test covers the scaling of a single coordinate,
 * and the next ones build whole moves on it, including desktops too small to scale over. The rest
 * pin the flags of the other events and the text of a refusal.
 */
#include <gtest/gtest.h>

#include "platform/win32_model/send_input_events.h"

namespace zentrivo {
namespace {

TEST(AbsoluteCoordinates, NormaliseTruncatesTowardZeroAndClamps) {
    struct Case {
        std::int32_t value, origin, extent, expected;
    };
    // The expected values follow (value - origin) * 65535 / (extent - 1), cut to 0..65535. For 100
    // over 1080 pixels that is 6553500 / 1079 = 6073.68, so 6073 and not 6074. The rows with the
    // largest and smallest 32-bit values need a wider type, because subtracting the origin
    // overflows 32 bits.
    const Case cases[] = {
        {-1920, -1920, 3840, 0},
        {0, -1920, 3840, 32776},
        {1919, -1920, 3840, 65535},
        {-1921, -1920, 3840, 0},
        {5000, -1920, 3840, 65535},
        {0, 0, 2, 0},
        {1, 0, 2, 65535},
        {959, 0, 1920, 32750},
        {2147483647, -1920, 3840, 65535},
        {-2147483647 - 1, 1920, 3840, 0},
        {100, 0, 1080, 6073},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " over " << c.origin << "+" << c.extent);
        EXPECT_EQ(normalise_absolute_coordinate(c.value, c.origin, c.extent), c.expected);
    }
}

// Both axes of a move to a point, over desktops with the primary monitor anywhere in them.
TEST(SendInputEvents, AMoveToAPointIsOneAbsoluteRecordOverTheVirtualDesktop) {
    struct Case {
        Point pixel;
        VirtualDesktop desktop;
        std::int32_t dx, dy;
    };
    // Each axis uses its own origin and extent. For y = 540 from -200 over 1280 pixels: 740 *
    // 65535 / 1279 = 37917.
    const Case cases[] = {
        {{0, 0}, {0, 0, 1920, 1080}, 0, 0},
        {{1919, 1079}, {0, 0, 1920, 1080}, 65535, 65535},
        {{-1920, -200}, {-1920, -200, 3840, 1280}, 0, 0},
        {{1919, 1079}, {-1920, -200, 3840, 1280}, 65535, 65535},
        {{0, 540}, {-1920, -200, 3840, 1280}, 32776, 37917},
        {{-1921, 2000}, {-1920, -200, 3840, 1280}, 0, 65535},
        {{778, 390}, {0, 0, 1920, 1080}, 26569, 23687},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pixel.x << "," << c.pixel.y);
        const Result<SendInputMouseEvent> event = absolute_move_event(c.pixel, c.desktop);
        ASSERT_TRUE(event.ok());
        // 0xC001 joins the Windows flags for absolute (0x8000), whole virtual desktop (0x4000) and
        // move (0x0001).
        EXPECT_EQ(*event, (SendInputMouseEvent{0xC001, c.dx, c.dy, 0}));
    }
}

TEST(SendInputEvents, ADesktopNarrowerThanTwoPixelsCannotBeMovedOver) {
    // An extent of 1 would make the divisor extent - 1 zero. One bad axis is enough to refuse the
    // move.
    for (const VirtualDesktop desktop :
         {VirtualDesktop{0, 0, 1, 1080}, VirtualDesktop{0, 0, 1920, 1}, VirtualDesktop{0, 0, 0, 0},
          VirtualDesktop{0, 0, -5, 10}}) {
        const Result<SendInputMouseEvent> event = absolute_move_event({10, 10}, desktop);
        ASSERT_FALSE(event.ok());
        EXPECT_EQ(event.error(), "Windows reported an invalid virtual desktop");
    }
}

TEST(SendInputEvents, EveryOtherEventIsOneRecordWithWindowsFlags) {
    struct Case {
        SendInputMouseEvent event, expected;
    };
    // Button records carry no movement, so a click happens where the pointer already is. Wheel
    // amounts are signed, with 120 to a notch: -1200 is ten notches.
    const Case cases[] = {
        {relative_move_event(-100, 3), {0x0001, -100, 3, 0}},
        {button_event(MouseButton::left, true), {0x0002, 0, 0, 0}},
        {button_event(MouseButton::left, false), {0x0004, 0, 0, 0}},
        {button_event(MouseButton::right, true), {0x0008, 0, 0, 0}},
        {button_event(MouseButton::right, false), {0x0010, 0, 0, 0}},
        {wheel_event(WheelAxis::vertical, -1200), {0x0800, 0, 0, -1200}},
        {wheel_event(WheelAxis::horizontal, 120), {0x1000, 0, 0, 120}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event, c.expected) << c.expected.flags;
    }
}

TEST(SendInputEvents, ARefusalNamesTheSystemsMessageAndCode) {
    EXPECT_EQ(send_input_failure("Access is denied.", 5).error(),
              "SendInput failed: Access is denied. (os error 5)");
}

} // namespace
} // namespace zentrivo
