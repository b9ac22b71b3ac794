#include "platform/windows/mouse_input_sink.h"

#include <windows.h>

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

    // Normalised coordinate of the centre of a pixel: the system maps it back onto that pixel
    // whatever rounding it uses. (Truncating (x - left) * 65535 / (width - 1) instead lands one
    // pixel short on some columns: 10 of 1280 under Wine.)
    static std::int32_t normalise(std::int32_t value, std::int32_t origin, std::int32_t extent) {
        const std::int64_t scaled = (std::int64_t{value - origin} * 65536 + 32768) / extent;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, 0, 65535));
    }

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
    const VirtualDesktop desktop = sink.virtual_desktop();
    EXPECT_EQ(desktop.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(desktop.width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_GE(desktop.width, 2);
    EXPECT_GE(desktop.height, 2);
}

TEST_F(MouseInputTest, AbsoluteMovesLandOnTheExactPixel) {
    // Every column along one row and every row along one column, edges included.
    const VirtualDesktop desktop = sink.virtual_desktop();
    const auto move_to = [&](std::int32_t x, std::int32_t y) {
        const MouseInput move{mouse_flags::move | mouse_flags::virtual_desk | mouse_flags::absolute,
                              normalise(x, desktop.left, desktop.width),
                              normalise(y, desktop.top, desktop.height), 0};
        const InjectionResult result = sink.send(move);
        ASSERT_EQ(result.inserted, 1u) << result.error_message;
        const POINT landed = cursor_once_at({x, y});
        ASSERT_EQ(landed.x, x);
        ASSERT_EQ(landed.y, y);
    };
    for (std::int32_t x = desktop.left; x < desktop.left + desktop.width; ++x) {
        move_to(x, desktop.top + desktop.height / 3);
    }
    for (std::int32_t y = desktop.top; y < desktop.top + desktop.height; ++y) {
        move_to(desktop.left + desktop.width - 1, y);
    }
}

TEST_F(MouseInputTest, RelativeMovesAreExactWithoutAcceleration) {
    // The start is set the way the program sets positions: an absolute move.
    const VirtualDesktop desktop = sink.virtual_desktop();
    const POINT start{300, 300};
    ASSERT_EQ(sink.send({mouse_flags::move | mouse_flags::virtual_desk | mouse_flags::absolute,
                         normalise(start.x, desktop.left, desktop.width),
                         normalise(start.y, desktop.top, desktop.height), 0})
                  .inserted,
              1u);
    ASSERT_EQ(cursor_once_at(start).x, start.x);
    const POINT steps[] = {{7, -3}, {-40, 25}, {1, 1}, {120, 0}};
    POINT expected = start;
    for (const POINT step : steps) {
        ASSERT_EQ(sink.send({mouse_flags::move, step.x, step.y, 0}).inserted, 1u);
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
    for (const std::uint32_t flags : {mouse_flags::left_down, mouse_flags::left_up,
                                      mouse_flags::right_down, mouse_flags::right_up}) {
        ASSERT_EQ(sink.send({flags, 0, 0, 0}).inserted, 1u);
    }
    ASSERT_EQ(sink.send({mouse_flags::wheel, 0, 0, -120}).inserted, 1u);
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
