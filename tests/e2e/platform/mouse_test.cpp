/*
 * Checks how mouse input in Windows' terms becomes X11 pointer actions, at two levels. The mapping
 * tests call the conversion functions and a MouseEventMapper directly and compare the resulting
 * actions. The XTestMouseTest tests send the same kind of input through an XTestMouse to a running
 * X server, then read back the pointer position and the events a window received. Both levels use
 * normalise to play the sender, which scales a pixel to the range 0 to 65535.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/xtest_mouse.h"
#include "platform/x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

// Windows' normalisation of a pixel over the virtual desktop, as the core computes it.
std::int32_t normalise(std::int32_t pixel, std::int32_t origin, std::int32_t extent) {
    // Dividing by extent - 1 puts the last pixel, not the one after it, on 65535. On 1920 pixels,
    // pixel 778 gives 26569 and pixel 1919 gives 65535. The extent must be at least 2, or the
    // divisor is zero.
    return static_cast<std::int32_t>(std::lround((pixel - origin) * 65535.0 / (extent - 1)));
}

TEST(MouseEventMapping, AbsoluteCoordinatesLandOnThePixelTheCoreNormalised) {
    struct Desktop {
        std::int32_t origin, extent;
    };
    // The negative origin is a desktop that reaches to the left of the primary screen; an extent
    // of 2 is the smallest the formula allows.
    for (const Desktop desktop : {Desktop{0, 1920}, Desktop{0, 1080}, Desktop{-1920, 3840},
                                  Desktop{0, 7680}, Desktop{0, 2}}) {
        // Roughly a hundred pixels of each desktop are sampled, for example every 19th of 1920.
        // The lower bound of 1 matters for the extent of 2, where the division gives 0 and the
        // loop would never advance.
        for (std::int32_t pixel = desktop.origin; pixel < desktop.origin + desktop.extent;
             pixel += std::max(1, desktop.extent / 97)) {
            EXPECT_EQ(denormalise(normalise(pixel, desktop.origin, desktop.extent), desktop.origin,
                                  desktop.extent),
                      pixel)
                << "desktop " << desktop.origin << "+" << desktop.extent;
        }
    }
    // Input outside 0 to 65535 ends on the nearest edge pixel instead of leaving the desktop.
    EXPECT_EQ(denormalise(70000, 0, 1920), 1919);
    EXPECT_EQ(denormalise(-5, 0, 1920), 0);
}

TEST(MouseEventMapping, CoordinatesAreClampedToTheSixteenBitWireRange) {
    EXPECT_EQ(clamp_to_wire(40000), 32767);
    EXPECT_EQ(clamp_to_wire(-40000), -32768);
    EXPECT_EQ(clamp_to_wire(123), 123);
    MouseEventMapper mapper;
    // Without the absolute flag the values are added to the pointer position in the last argument:
    // 10000 + 30000 is 40000, which is cut to 32767, and the other axis reaches -40000 and is cut
    // to -32768.
    const auto actions = mapper.map({mouse_flags::move, 30000, -30000, 0}, {}, {10000, -10000});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].position, (Point{32767, -32768}));
}

// Each notch is a press and a release of one button, so counting the presses counts the notches.
// The mapper comes in by reference because it carries the unfinished part of a notch from call to
// call.
std::vector<unsigned> wheel_buttons(MouseEventMapper& mapper, std::uint32_t flag,
                                    std::int32_t amount) {
    std::vector<unsigned> presses;
    for (const XPointerAction& action : mapper.map({flag, 0, 0, amount}, {}, {})) {
        if (action.press) {
            presses.push_back(action.button);
        }
    }
    return presses;
}

TEST(MouseEventMapping, WheelNotchesBecomeButtonsAndPartsOfANotchAreKept) {
    using Buttons = std::vector<unsigned>;
    MouseEventMapper mapper;
    // One notch is 120 units. X11 has no wheel events of its own here: buttons 4 and 5 are up and
    // down, 6 and 7 left and right.
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::wheel, 240), (Buttons{4, 4}));
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::wheel, -120), (Buttons{5}));
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::hwheel, 120), (Buttons{7}));
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::hwheel, -360), (Buttons{6, 6, 6}));
    // The two wheels keep separate remainders. The 60 on each gives nothing yet, and the next
    // vertical 60 completes 120 and presses button 4, while the horizontal 60 stays unused.
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::wheel, 60), Buttons{});
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::hwheel, 60), Buttons{});
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::wheel, 60), (Buttons{4}));
    // The remainder works downwards as well: -100 is held back, and -20 more makes a full notch of
    // -120.
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::wheel, -100), Buttons{});
    EXPECT_EQ(wheel_buttons(mapper, mouse_flags::wheel, -20), (Buttons{5}));
}

TEST(MouseEventMapping, ButtonFlagsFollowTheMoveInWindowsOrder) {
    MouseEventMapper mapper;
    // One input carries a move, a press and a release. The move has to come first, so that the
    // click happens at the new position, 1 + 5 and 1 + 6.
    const auto actions = mapper.map(
        {mouse_flags::move | mouse_flags::left_down | mouse_flags::left_up, 5, 6, 0}, {}, {1, 1});
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].position, (Point{6, 7}));
    EXPECT_EQ(actions[1], (XPointerAction{XPointerAction::Kind::button, {}, 1, true}));
    EXPECT_EQ(actions[2], (XPointerAction{XPointerAction::Kind::button, {}, 1, false}));
}

class XTestMouseTest : public ::testing::Test {
protected:
    // A failed assertion in here ends only this helper, not the test that called it.
    void move_to(int x, int y) {
        const VirtualDesktop desktop = mouse.virtual_desktop();
        const InjectionResult result =
            mouse.send({mouse_flags::move | mouse_flags::absolute | mouse_flags::virtual_desk,
                        normalise(x, desktop.left, desktop.width),
                        normalise(y, desktop.top, desktop.height), 0});
        ASSERT_EQ(result.inserted, 1u) << result.error_message;
    }
    // The position is read through the keyboard helper, not through the mouse under test.
    Point pointer() {
        int x = 0, y = 0;
        keyboard.pointer(x, y);
        return {x, y};
    }

    testing::RecordingWindow window;
    testing::FakeKeyboard keyboard;
    XTestMouse mouse;
};

TEST_F(XTestMouseTest, VirtualDesktopIsTheRootWindow) {
    const VirtualDesktop desktop = mouse.virtual_desktop();
    EXPECT_EQ(desktop.left, 0);
    EXPECT_EQ(desktop.top, 0);
    // These sizes are those of the screen the tests run on, so the X server has to be started at
    // 1920 by 1080.
    EXPECT_EQ(desktop.width, 1920);
    EXPECT_EQ(desktop.height, 1080);
}

TEST_F(XTestMouseTest, AbsoluteAndRelativeMovesLandOnExactPixels) {
    move_to(778, 390);
    EXPECT_EQ(pointer(), (Point{778, 390}));
    // The bottom right pixel normalises to 65535 on both axes, the upper end of the range.
    move_to(1919, 1079);
    EXPECT_EQ(pointer(), (Point{1919, 1079}));
    move_to(0, 0);
    EXPECT_EQ(pointer(), (Point{0, 0}));
    move_to(500, 500);
    ASSERT_EQ(mouse.send({mouse_flags::move, 37, -12, 0}).inserted, 1u);
    EXPECT_EQ(pointer(), (Point{537, 488}));
    // Many small steps add up exactly: no acceleration.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(mouse.send({mouse_flags::move, 3, 2, 0}).inserted, 1u);
    }
    // Twenty steps of 3 and 2 add 60 and 40 to 537 and 488.
    EXPECT_EQ(pointer(), (Point{597, 528}));
}

TEST_F(XTestMouseTest, ClicksAndWheelReachTheWindowUnderThePointer) {
    move_to(778, 390);
    window.collect();
    ASSERT_EQ(mouse.send({mouse_flags::left_down, 0, 0, 0}).inserted, 1u);
    ASSERT_EQ(mouse.send({mouse_flags::left_up, 0, 0, 0}).inserted, 1u);
    ASSERT_EQ(mouse.send({mouse_flags::right_down | mouse_flags::right_up, 0, 0, 0}).inserted, 1u);
    ASSERT_EQ(mouse.send({mouse_flags::wheel, 0, 0, -240}).inserted, 1u);
    ASSERT_EQ(mouse.send({mouse_flags::hwheel, 0, 0, 120}).inserted, 1u);
    // The right button is number 3 in X11, and the wheel amount of -240 is two notches down, so
    // button 5 appears as two full clicks.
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

} // namespace
} // namespace zentrivo::linux_desktop
