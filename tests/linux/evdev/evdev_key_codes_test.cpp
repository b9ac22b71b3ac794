/*
 * Checks the two translations of Linux evdev codes that the observer's reports rest on: keys to
 * virtual-key numbers, and buttons to mouse messages. Chosen codes are compared with fixed
 * results, then the key translation is held against the shared table of key places and swept over
 * the whole code range for zeros. The button cases derive the expected release from the expected
 * press.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "platform/common/key_places.h"
#include "platform/linux/evdev/evdev_key_codes.h"

namespace zentrivo::linux_desktop {
namespace {

TEST(EvdevKeyCodes, NameTheAlphabetByPlaceAndTheOtherKeysByFunction) {
    // The mapping is not one to one: both Enter keys give 0x0D, and keys without a number of their
    // own share OTHER_KEY_VIRTUAL_KEY, so it can't be turned round. Nor does a fixed offset serve
    // the function keys: evdev jumps from 68 for F10 to 87 for F11 and from 88 for F12 to 183 for
    // F13, while the results run on from 0x70 to 0x87.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {KEY_Q, 0x51},
        {KEY_A, 0x41},
        {KEY_Z, 0x5A},
        {KEY_SEMICOLON, 0xBA},
        {KEY_COMMA, 0xBC},
        {KEY_DOT, 0xBE},
        {KEY_SLASH, 0xBF},
        {KEY_LEFTSHIFT, 0xA0},
        {KEY_RIGHTSHIFT, 0xA1},
        {KEY_LEFTCTRL, 0xA2},
        {KEY_RIGHTCTRL, 0xA3},
        {KEY_LEFTALT, 0xA4},
        {KEY_RIGHTALT, 0xA5},
        {KEY_ESC, 0x1B},
        {KEY_BACKSPACE, 0x08},
        {KEY_PAUSE, 0x13},
        {KEY_LEFT, 0x25},
        {KEY_UP, 0x26},
        {KEY_RIGHT, 0x27},
        {KEY_DOWN, 0x28},
        {KEY_SPACE, 0x20},
        {KEY_ENTER, 0x0D},
        {KEY_KPENTER, 0x0D},
        {KEY_TAB, 0x09},
        {KEY_1, 0x31},
        {KEY_0, 0x30},
        {KEY_F1, 0x70},
        {KEY_F10, 0x79},
        {KEY_F11, 0x7A},
        {KEY_F12, 0x7B},
        {KEY_F13, 0x7C},
        {KEY_F24, 0x87},
        {KEY_KPSLASH, 0x6F},
        {KEY_KP0, 0x60},
        {KEY_LEFTMETA, 0x5B},
        {KEY_PLAYPAUSE, 0xB3},
        {KEY_PROG1, OTHER_KEY_VIRTUAL_KEY},
        {KEY_MACRO1, OTHER_KEY_VIRTUAL_KEY},
    };
    for (const auto& [evdev_code, virtual_key] : cases) {
        SCOPED_TRACE(evdev_code);
        EXPECT_EQ(evdev_key_virtual_key(evdev_code), virtual_key);
    }
}

TEST(EvdevKeyCodes, FollowTheSharedKeyPlacesAndNeverGiveZero) {
    // The scan code of a place is passed as an evdev code unchanged, which works because the two
    // agree in the main block of the keyboard: Q is 16 in both.
    for (const KeyPlace& place : alphabet_key_places()) {
        EXPECT_EQ(evdev_key_virtual_key(place.scan_code), place.virtual_key) << place.character;
    }
    // A key without a code would not spoil a pending tap.
    for (std::uint32_t code = 1; code <= KEY_MAX; ++code) {
        // Buttons are left out because they are reported through evdev_button_message instead. The
        // sweep starts at 1, as code 0 is reserved, and also takes in numbers that no key has.
        if (!is_evdev_button(code)) {
            EXPECT_NE(evdev_key_virtual_key(code), 0u) << code;
        }
    }
}

TEST(EvdevKeyCodes, ButtonsAreMouseButtonsButTheToolsOnAPadAreNot) {
    struct Case {
        std::uint32_t code;
        std::optional<MouseMessage> pressed;
    };
    // The numbers of tools and real buttons are interleaved: BTN_TOUCH (0x14a) and BTN_STYLUS
    // (0x14b) lie between BTN_TOOL_PEN (0x140) and BTN_TOOL_DOUBLETAP (0x14d). A single range
    // check would therefore get some of them wrong.
    const Case cases[] = {
        {BTN_LEFT, MouseMessage::button_press},
        {BTN_RIGHT, MouseMessage::button_press},
        {BTN_MIDDLE, MouseMessage::button_press},
        {BTN_SIDE, MouseMessage::button_press},
        {BTN_TOUCH, MouseMessage::button_press},
        {BTN_STYLUS, MouseMessage::button_press},
        {BTN_TRIGGER_HAPPY1, MouseMessage::button_press},
        {BTN_TOOL_FINGER, std::nullopt},
        {BTN_TOOL_PEN, std::nullopt},
        {BTN_TOOL_DOUBLETAP, std::nullopt},
        {BTN_TOOL_QUADTAP, std::nullopt},
        {KEY_A, std::nullopt},
        {KEY_OK, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(evdev_button_message(c.code, true), c.pressed);
        // A code that gives no press must give no release either, or the handler would see a
        // button let go that never went down.
        EXPECT_EQ(evdev_button_message(c.code, false),
                  c.pressed ? std::optional(MouseMessage::button_release) : std::nullopt);
    }
}

} // namespace
} // namespace zentrivo::linux_desktop
