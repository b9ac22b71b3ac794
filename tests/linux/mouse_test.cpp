/*
 * Checks how mouse input becomes X requests, first as plain arithmetic and then against a live X
 * server. The mapping tests call the clamping and the wheel counting directly and need no display.
 * The fixture tests send input through XTestMouse but read the outcome elsewhere, the position
 * through the keyboard helper and the button events through a recording window, so the mouse does
 * not vouch for itself. The last test makes the display unreachable and expects the reason in the
 * error.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/linux/x11_api.h"

#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/xtest_mouse.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

// Values past either end stop at that end. Cut down to sixteen bits instead, 40000 would turn into
// -25536 and the pointer would go to the opposite edge.
TEST(MouseEventMapping, CoordinatesAreClampedToTheSixteenBitWireRange) {
    EXPECT_EQ(clamp_to_wire(40000), 32767);
    EXPECT_EQ(clamp_to_wire(-40000), -32768);
    EXPECT_EQ(clamp_to_wire(123), 123);
}

TEST(MouseEventMapping, WheelNotchesBecomeButtonsAndPartsOfANotchAreKept) {
    struct Turn {
        WheelAxis axis;
        std::int32_t amount;
        WheelClicks clicks;
    };
    constexpr WheelAxis V = WheelAxis::vertical;
    constexpr WheelAxis H = WheelAxis::horizontal;
    // In order, on one wheel: each line sees what the lines above kept of a notch.
    const Turn turns[] = {
        {V, 240, {4, 2}}, {V, -120, {5, 1}},       {H, 120, {7, 1}}, {H, -360, {6, 3}},
        {V, 60, {0, 0}},  {H, 60, {0, 0}},         {V, 60, {4, 1}},  {V, -100, {0, 0}},
        {V, -20, {5, 1}}, {V, 1200000, {4, 1000}},
    };
    // A notch is 120 units and the remainder is kept per axis: the two vertical turns of 60 make
    // one click of button 4 although a horizontal 60 came between them. -100 gives nothing, then
    // -20 completes -120 and one click of button 5. The last turn amounts to 10000 notches but is
    // held to 1000 clicks.
    WheelNotches wheel;
    for (const Turn& turn : turns) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(turn.axis) << " " << turn.amount);
        const WheelClicks clicks = wheel.turn(turn.axis, turn.amount);
        EXPECT_EQ(clicks.count, turn.clicks.count);
        // Without a click the table's button 0 is a filler, so it is not compared.
        if (turn.clicks.count != 0) {
            EXPECT_EQ(clicks.button, turn.clicks.button);
        }
    }
}

class XTestMouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        const DisplayPtr display(XOpenDisplay(nullptr));
        ASSERT_NE(display, nullptr);
        width = DisplayWidth(display.get(), DefaultScreen(display.get()));
        height = DisplayHeight(display.get(), DefaultScreen(display.get()));
    }
    Point pointer() {
        int x = 0, y = 0;
        keyboard.pointer(x, y);
        return {x, y};
    }

    testing::RecordingWindow window;
    testing::FakeKeyboard keyboard;
    XTestMouse mouse;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Points go to the server as the pixels they are. Every column along a row and every row along
// a column are tried, odd ones and both edges included, on whatever screen the test runs on (the
// suite runs once more on a wide screen of odd size, like two monitors side by side).
TEST_F(XTestMouseTest, MovesToAPointLandOnEveryPixelTried) {
    std::vector<Point> tried;
    for (std::int32_t x = 0; x < width; ++x) {
        // Setting the lowest bit makes the row odd: a height of 1080 gives 360, then 361.
        tried.push_back({x, (height / 3) | 1});
    }
    for (std::int32_t y = 0; y < height; ++y) {
        tried.push_back({width - 1, y});
        tried.push_back({(width / 2) | 1, y});
    }
    // Misses are gathered so that one failure lists them together with where the pointer landed.
    std::vector<std::string> missed;
    for (const Point pixel : tried) {
        ASSERT_TRUE(mouse.move_to(pixel).ok());
        if (const Point landed = pointer(); landed != pixel) {
            missed.push_back(std::to_string(pixel.x) + "," + std::to_string(pixel.y) + " -> " +
                             std::to_string(landed.x) + "," + std::to_string(landed.y));
        }
    }
    EXPECT_EQ(missed, std::vector<std::string>{}) << width << "x" << height;
}

TEST_F(XTestMouseTest, PointsBeyondTheScreenStopAtItsEdgeWithoutWrappingAround) {
    // Clamping has to come before narrowing: 100000 cut to sixteen bits is -31072, which would
    // land at the left edge instead of the right one. The lowest int is written as a subtraction
    // because 2147483648 does not fit an int.
    const struct {
        Point pixel;
        Point landed;
    } cases[] = {
        {{-50, 5}, {0, 5}},
        {{5, height + 100}, {5, height - 1}},
        {{100000, -100000}, {width - 1, 0}},
        {{-2147483647 - 1, 2147483647}, {0, height - 1}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(mouse.move_to(c.pixel).ok());
        EXPECT_EQ(pointer(), c.landed) << c.pixel.x << "," << c.pixel.y;
    }
}

TEST_F(XTestMouseTest, RelativeMovesAddUpExactly) {
    ASSERT_TRUE(mouse.move_to({500, 500}).ok());
    ASSERT_TRUE(mouse.move_by(37, -12).ok());
    EXPECT_EQ(pointer(), (Point{537, 488}));
    // Many small steps add up exactly: no acceleration.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(mouse.move_by(3, 2).ok());
    }
    EXPECT_EQ(pointer(), (Point{597, 528}));
}

TEST_F(XTestMouseTest, ClicksAndWheelReachTheWindowUnderThePointer) {
    ASSERT_TRUE(mouse.move_to({778, 390}).ok());
    window.collect();
    ASSERT_TRUE(mouse.press(MouseButton::left).ok());
    ASSERT_TRUE(mouse.release(MouseButton::left).ok());
    ASSERT_TRUE(mouse.press(MouseButton::right).ok());
    ASSERT_TRUE(mouse.release(MouseButton::right).ok());
    // -240 is two notches, so button 5 is pressed and released twice; 120 sideways is one click of
    // button 7.
    ASSERT_TRUE(mouse.turn_wheel(WheelAxis::vertical, -240).ok());
    ASSERT_TRUE(mouse.turn_wheel(WheelAxis::horizontal, 120).ok());
    EXPECT_EQ(window.collect(), (std::vector<std::string>{
                                    "button press 1 at 778 390",
                                    "button release 1 at 778 390",
                                    "button press 3 at 778 390",
                                    "button release 3 at 778 390",
                                    "button press 5 at 778 390",
                                    "button release 5 at 778 390",
                                    "button press 5 at 778 390",
                                    "button release 5 at 778 390",
                                    "button press 7 at 778 390",
                                    "button release 7 at 778 390",
                                }));
}

TEST(XTestMouseWithoutAServer, EveryEventIsRefusedWithTheReason) {
    // Copied into a string because the setenv below may invalidate what getenv returned.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // A display number nothing listens on.
    ::setenv("DISPLAY", ":32700", 1);
    XTestMouse mouse;
    const Status refused = mouse.press(MouseButton::left);
    ::setenv("DISPLAY", display.c_str(), 1);
    // Checked after DISPLAY is put back: a failing ASSERT leaves the test at once, and later tests
    // would inherit the bad display.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "Unable to send pointer input through XTest: cannot open the X display \":32700\"");
}

} // namespace
} // namespace zentrivo::linux_desktop
