/*
 * Feeds fake keys and buttons to an X server and compares two views of them: what the hook told
 * its handler, and what a test window received. The fixture's tests share one hook and one
 * handler, while each test has its own window and keyboard. Delivery is asynchronous, so a test
 * sleeps before it reads the handler's records, and it empties what earlier steps left behind
 * before it compares. The remaining tests need no running hook: two check mapping tables, and one
 * checks the error for a display that cannot be opened.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/x11_key_mapping.h"
#include "platform/linux/xinput_keyboard_hook.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

using testing::FakeKeyboard;
using testing::RecordingWindow;
using Lines = std::vector<std::string>;

// The defaulted equality is what lets whole vectors of events be compared and a single event be
// searched for with std::find.
struct KeyEvent {
    KeyMessage message;
    std::uint32_t virtual_key;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Records the key events, and every key and mouse event in arrival order as lines such as
// "key press 0xa0" and "mouse wheel_turn".
class RecordingHandler final : public KeyEventHandler {
public:
    // Runs on the hook's thread while the test's thread may be taking the records, so both lists
    // are touched only under the mutex.
    KeyDecision on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept override {
        std::lock_guard lock(mutex_);
        events_.push_back({message, virtual_key});
        // The longest line is "key release 0x" with eight hex digits: 14 + 8 characters and the
        // terminator make 23, which fits.
        char line[32];
        std::snprintf(line, sizeof line, "key %s 0x%x",
                      message == KeyMessage::press ? "press" : "release", virtual_key);
        sequence_.emplace_back(line);
        // The answer is pass for every key, so when a key fails to reach the window it was not
        // this handler that asked for it.
        return KeyDecision::pass;
    }
    void on_mouse_event(MouseMessage message) noexcept override {
        std::lock_guard lock(mutex_);
        sequence_.emplace_back(message == MouseMessage::button_press     ? "mouse button_press"
                               : message == MouseMessage::button_release ? "mouse button_release"
                                                                         : "mouse wheel_turn");
    }
    void on_input_lost() noexcept override {
        std::lock_guard lock(mutex_);
        sequence_.emplace_back("input lost");
    }
    // Empties the line list too, so that lines from the same stretch of input do not turn up in a
    // later take_sequence(). Either take therefore discards what the other would have returned.
    std::vector<KeyEvent> take() {
        std::lock_guard lock(mutex_);
        sequence_.clear();
        return std::exchange(events_, {});
    }
    Lines take_sequence() {
        std::lock_guard lock(mutex_);
        events_.clear();
        return std::exchange(sequence_, {});
    }

private:
    std::mutex mutex_;
    std::vector<KeyEvent> events_;
    Lines sequence_;
};

// One hook for the whole suite: like the program, it runs on its own thread for good.
class KeyboardHookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Neither object is deleted: the detached thread goes on using both after the last test
        // has finished.
        hook_ = new XInputKeyboardHook();
        handler_ = new RecordingHandler();
        std::promise<bool> installed;
        // The future has to be taken before the promise moves into the thread, since the local
        // promise holds no state afterwards.
        auto report = installed.get_future();
        // Installing and pumping happen on the same thread. The lambda is mutable because setting
        // the promise's value changes its captured copy.
        std::thread([promise = std::move(installed)]() mutable {
            const bool ok = hook_->install(*handler_).ok();
            // Reported before the pumping starts, because the suite waits for this value and the
            // pump is meant to keep running. A failed install is reported as well, so the wait
            // ends either way.
            promise.set_value(ok);
            if (ok) {
                hook_->pump_messages();
            }
        }).detach();
        ASSERT_TRUE(report.get());
    }

    // The hook reads its connection asynchronously; give it a moment to catch up.
    std::vector<KeyEvent> settle() {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return handler_->take();
    }

    // Waits for the hook to act on the change before any key is sent, then drops the events
    // recorded meanwhile, so the caller starts from an empty record.
    void set_capture(bool capturing) {
        hook_->capture_changed(capturing);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        settle();
    }

    static inline XInputKeyboardHook* hook_ = nullptr;
    static inline RecordingHandler* handler_ = nullptr;
    RecordingWindow window;
    FakeKeyboard keyboard;
};

TEST_F(KeyboardHookTest, KeysArriveAsWindowsVirtualKeyCodes) {
    struct Case {
        const char* keysym;
        std::uint32_t virtual_key;
    };
    const Case cases[] = {
        {"a", 0x41},         {"z", 0x5A},         {"q", 0x51},         {"1", 0x31},
        {"0", 0x30},         {"space", 0x20},     {"Left", 0x25},      {"Right", 0x27},
        {"Up", 0x26},        {"Down", 0x28},      {"BackSpace", 0x08}, {"Escape", 0x1B},
        {"Return", 0x0D},    {"Tab", 0x09},       {"Pause", 0x13},     {"Shift_L", 0xA0},
        {"Shift_R", 0xA1},   {"Control_L", 0xA2}, {"Control_R", 0xA3}, {"Alt_L", 0xA4},
        {"semicolon", 0xBA}, {"comma", 0xBC},     {"period", 0xBE},    {"slash", 0xBF},
        {"F1", 0x70},        {"F12", 0x7B},       {"Delete", 0x2E},    {"Home", 0x24},
    };
    // Drops events left over from an earlier test, which would otherwise be counted with the first
    // key.
    settle();
    for (const Case& c : cases) {
        keyboard.tap(c.keysym);
        // The whole vector is compared, so a missing release or a key reported twice fails as
        // surely as a wrong code.
        EXPECT_EQ(settle(), (std::vector<KeyEvent>{{KeyMessage::press, c.virtual_key},
                                                   {KeyMessage::release, c.virtual_key}}))
            << c.keysym;
    }
}

TEST_F(KeyboardHookTest, OnlyTheCapturedKeysAreTakenFromTheFocusedWindow) {
    keyboard.tap("a");
    EXPECT_EQ(window.collect(), (Lines{"key press a", "key release a"}));
    settle();

    set_capture(true);
    // set_capture() empties only the handler's record; the window's own has to be emptied
    // separately.
    window.collect();
    keyboard.tap("g");
    keyboard.tap("1");
    keyboard.tap("Return");
    keyboard.tap("semicolon");
    keyboard.tap("Escape");
    keyboard.tap("Left");
    keyboard.tap("Up");
    keyboard.press("Shift_L");
    keyboard.tap("q");
    keyboard.release("Shift_L");
    // Of the eight keys tapped, only 1, Return and Up reach the window. The letters, semicolon,
    // Escape, Left and Shift are taken, and q is taken even while Shift is held.
    EXPECT_EQ(window.collect(), (Lines{"key press 1", "key release 1", "key press Return",
                                       "key release Return", "key press Up", "key release Up"}));
    // The hook still saw every key, grabbed or not.
    const auto seen = settle();
    // Eight taps give 16 events, and the press and release of Shift make 18.
    EXPECT_EQ(seen.size(), 18u);
    // 0x51 is Q: the key keeps its plain code although Shift was down.
    EXPECT_NE(std::find(seen.begin(), seen.end(), KeyEvent{KeyMessage::press, 0x51}), seen.end());

    // Ending the capture must give the keys back: g and Escape, both taken above, now reach the
    // window.
    set_capture(false);
    window.collect();
    keyboard.tap("g");
    keyboard.tap("Escape");
    EXPECT_EQ(window.collect(),
              (Lines{"key press g", "key release g", "key press Escape", "key release Escape"}));
}

TEST_F(KeyboardHookTest, CtrlAltPauseNeverReachesAnApplicationButPlainPauseDoes) {
    settle();
    keyboard.press("Control_L");
    keyboard.press("Alt_L");
    keyboard.tap("Pause");
    keyboard.release("Alt_L");
    keyboard.release("Control_L");
    const Lines lines = window.collect();
    // Matching the end of the line catches both a press and a release of Pause, while the lines
    // for Control and Alt may be present.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.ends_with("Pause"); }),
              0);
    const auto seen = settle();
    EXPECT_NE(std::find(seen.begin(), seen.end(), KeyEvent{KeyMessage::press, 0x13}), seen.end());

    // Without the modifiers the same key belongs to the application, so only the combination may
    // be held back.
    keyboard.tap("Pause");
    EXPECT_EQ(window.collect(), (Lines{"key press Pause", "key release Pause"}));
}

TEST_F(KeyboardHookTest, ButtonsAndWheelNotchesArriveInOrderWithTheKeys) {
    settle();
    keyboard.press("Shift_L");
    keyboard.click(1);
    keyboard.click(3);
    keyboard.click(2);
    // Buttons 4 to 7 are the wheel's directions in X. Each click is a press and a release but must
    // give a single wheel_turn, so the four clicks add four lines.
    for (unsigned notch = 4; notch <= 7; ++notch) {
        keyboard.click(notch);
    }
    // Shift is released while the button is down, so its line must fall between the button's press
    // and release. Keys and buttons reported out of order would show here.
    keyboard.button(1, true);
    keyboard.release("Shift_L");
    keyboard.button(1, false);
    // settle() would not do here: it calls take(), which clears the sequence that is compared
    // next.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(
        handler_->take_sequence(),
        (Lines{"key press 0xa0", "mouse button_press", "mouse button_release", "mouse button_press",
               "mouse button_release", "mouse button_press", "mouse button_release",
               "mouse wheel_turn", "mouse wheel_turn", "mouse wheel_turn", "mouse wheel_turn",
               "mouse button_press", "key release 0xa0", "mouse button_release"}));
}

TEST_F(KeyboardHookTest, ObservingTheButtonsTakesNoneFromTheWindowUnderThePointer) {
    window.collect();
    keyboard.press("Shift_L");
    keyboard.click(1);
    keyboard.click(4);
    keyboard.release("Shift_L");
    const Lines lines = window.collect();
    const auto count = [&](std::string_view prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.starts_with(prefix); });
    };
    // The space after the number keeps button 1 from also matching 10 and above, and the rest of
    // the line is left out of the comparison.
    EXPECT_EQ(count("button press 1 "), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(count("button release 1 "), 1);
    EXPECT_EQ(count("button press 4 "), 1);
}

TEST(MouseEventMapping, RawButtonsBecomeButtonsAndWheelTurns) {
    struct Case {
        bool pressed;
        int button;
        std::optional<MouseMessage> message;
    };
    // A wheel notch counts on its press, and its release gives nothing, or each notch would be
    // reported twice. Buttons 8 and 9 are ordinary buttons, and 0 is no button at all.
    const Case cases[] = {
        {true, 1, MouseMessage::button_press},
        {false, 1, MouseMessage::button_release},
        {true, 2, MouseMessage::button_press},
        {true, 3, MouseMessage::button_press},
        {false, 3, MouseMessage::button_release},
        {true, 4, MouseMessage::wheel_turn},
        {false, 4, std::nullopt},
        {true, 5, MouseMessage::wheel_turn},
        {true, 6, MouseMessage::wheel_turn},
        {true, 7, MouseMessage::wheel_turn},
        {false, 7, std::nullopt},
        {true, 8, MouseMessage::button_press},
        {false, 9, MouseMessage::button_release},
        {true, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raw_button_message(c.pressed, c.button), c.message)
            << c.button << (c.pressed ? " press" : " release");
    }
}

TEST(KeyMapping, ShortcutKeysNameTheirKeysyms) {
    struct Case {
        const char* key;
        KeySym keysym;
    };
    // Function keys count up from F1 at 0xFFBE, so F8 is 0xFFBE + 7 = 0xFFC5. Latin-1 characters
    // are their own keysyms, as é is 0xE9, while others add 0x01000000 to their code point: € is
    // U+20AC, hence 0x010020AC.
    for (const Case& c :
         {Case{"K", 'k'}, Case{"5", '5'}, Case{";", ';'}, Case{"Space", 0x20}, Case{"F8", 0xFFC5},
          Case{"F24", 0xFFD5}, Case{"ArrowUp", 0xFF52}, Case{"Enter", 0xFF0D},
          Case{"Pause", 0xFF13}, Case{"é", 0xE9}, Case{"€", 0x010020AC}, Case{"Numpad7", 0xFFB7},
          Case{"NumpadAdd", 0xFFAB}}) {
        EXPECT_EQ(shortcut_key_to_keysym(c.key), std::optional<KeySym>(c.keysym)) << c.key;
    }
    // F24 above is the last function key accepted.
    EXPECT_EQ(shortcut_key_to_keysym("F25"), std::nullopt);
    EXPECT_EQ(shortcut_key_to_keysym("Fx"), std::nullopt);
    EXPECT_EQ(shortcut_key_to_keysym(""), std::nullopt);
}

TEST(XInputKeyboardHookWithoutAServer, TheRefusalNamesXInput2AndTheDisplay) {
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // A display number nothing listens on.
    ::setenv("DISPLAY", ":32700", 1);
    XInputKeyboardHook hook;
    RecordingHandler handler;
    const Status refused = hook.install(handler);
    ::setenv("DISPLAY", display.c_str(), 1);
    // DISPLAY is put back before this check, since a failing ASSERT returns at once and would
    // leave later tests with the wrong display.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "Unable to install the XInput2 keyboard hook: cannot open the X display \":32700\"");
    EXPECT_EQ(hook.start_timed_out_text(), "Timed out while starting the XInput2 keyboard hook");
}

} // namespace
} // namespace zentrivo::linux_desktop
