#include "platform/windows/win32_mouse_input_sink.h"

#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "test_window.h"

namespace zentrivo::windows {
namespace {

// Pointer acceleration would scale relative moves; the user's setting is put back afterwards.
class MouseInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETMOUSE, 0, saved_, 0));
        int no_acceleration[3] = {0, 0, 0};
        ASSERT_TRUE(SystemParametersInfoW(SPI_SETMOUSE, 0, no_acceleration, 0));
    }
    void TearDown() override { SystemParametersInfoW(SPI_SETMOUSE, 0, saved_, 0); }

    // Where the pointer is once the system has processed the input: input may be applied
    // asynchronously, so this waits (bounded) until the pointer reaches `expected`.
    static POINT cursor_once_at(POINT expected) {
        POINT point{-1, -1};
        testing::pump_until(
            [&] {
                GetCursorPos(&point);
                return point.x == expected.x && point.y == expected.y;
            },
            std::chrono::seconds(2));
        return point;
    }

    Win32MouseInputSink sink;
    int saved_[3] = {};
};

TEST_F(MouseInputTest, VirtualDesktopMatchesTheScreen) {
    const VirtualDesktop desktop = system_virtual_desktop();
    EXPECT_EQ(desktop.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(desktop.width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_GE(desktop.width, 2);
    EXPECT_GE(desktop.height, 2);
}

// The normalisation truncates (x - left) * 65535 / (width - 1), and the system maps the value
// back with its own rounding: on some columns the pointer lands one pixel short of the target
// (10 of 1280 under Wine), never further and never beyond; both edges are exact.
TEST_F(MouseInputTest, MovesToAPointLandOnThePixelOrOneShortOfIt) {
    const VirtualDesktop desktop = system_virtual_desktop();
    int short_landings = 0;
    const auto move_to = [&](std::int32_t x, std::int32_t y) {
        ASSERT_TRUE(sink.move_to({x, y}).ok());
        // Input may be applied asynchronously: wait (bounded) for the pointer to settle on the
        // target, then take where it is.
        const POINT landed = cursor_once_at({x, y});
        ASSERT_TRUE(landed.x == x || landed.x == x - 1) << x << "," << y << " -> " << landed.x;
        ASSERT_TRUE(landed.y == y || landed.y == y - 1) << x << "," << y << " -> " << landed.y;
        short_landings += landed.x != x || landed.y != y;
    };
    // Every column along one row and every row along one column, edges included.
    for (std::int32_t x = desktop.left; x < desktop.left + desktop.width; ++x) {
        move_to(x, desktop.top + desktop.height / 3);
    }
    for (std::int32_t y = desktop.top; y < desktop.top + desktop.height; ++y) {
        move_to(desktop.left + desktop.width - 1, y);
    }
    const std::int32_t right = desktop.left + desktop.width - 1;
    const std::int32_t bottom = desktop.top + desktop.height - 1;
    for (const POINT corner : {POINT{desktop.left, desktop.top}, POINT{right, bottom}}) {
        ASSERT_TRUE(sink.move_to({corner.x, corner.y}).ok());
        const POINT landed = cursor_once_at(corner);
        EXPECT_EQ(landed.x, corner.x);
        EXPECT_EQ(landed.y, corner.y);
    }
    std::printf("short by a pixel on %d of %d moves\n", short_landings,
                desktop.width + desktop.height);
}

TEST_F(MouseInputTest, RelativeMovesAreExactWithoutAcceleration) {
    const POINT start{300, 300};
    ASSERT_TRUE(SetCursorPos(start.x, start.y));
    ASSERT_EQ(cursor_once_at(start).x, start.x);
    const POINT steps[] = {{7, -3}, {-40, 25}, {1, 1}, {120, 0}};
    POINT expected = start;
    for (const POINT step : steps) {
        ASSERT_TRUE(sink.move_by(step.x, step.y).ok());
        expected.x += step.x;
        expected.y += step.y;
        const POINT landed = cursor_once_at(expected);
        EXPECT_EQ(landed.x, expected.x);
        EXPECT_EQ(landed.y, expected.y);
    }
}

TEST_F(MouseInputTest, ButtonsAndWheelReachTheWindowUnderThePointer) {
    testing::RecordingWindow window({200, 200, 500, 500});
    window.focus(); // wheel messages go to the focused window
    ASSERT_TRUE(SetCursorPos(350, 350));
    for (const MouseButton button : {MouseButton::left, MouseButton::right}) {
        ASSERT_TRUE(sink.press(button).ok());
        ASSERT_TRUE(sink.release(button).ok());
    }
    ASSERT_TRUE(sink.turn_wheel(WheelAxis::vertical, -120).ok());
    ASSERT_TRUE(testing::pump_until([&] { return !window.messages_of({WM_MOUSEWHEEL}).empty(); }));

    const auto buttons =
        window.messages_of({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP});
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(buttons[3].message, static_cast<UINT>(WM_RBUTTONUP));
    const auto wheel = window.messages_of({WM_MOUSEWHEEL});
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel.front().wparam), -120);
}

} // namespace
} // namespace zentrivo::windows
