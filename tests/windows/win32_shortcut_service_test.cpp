/*
 * Checks how shortcut text becomes a Win32 modifier mask and virtual key, and how such a
 * combination is registered with the system. The parsing tests are tables of accepted and refused
 * texts that need no window. The service tests use two message windows in one process as rival
 * programs, since a hot key belongs to a window and is unique across the system. The last test
 * sends real key strokes and pumps messages until the handler is called.
 */
#include "platform/windows/win32_shortcut_service.h"

#include <gtest/gtest.h>

#include "platform/windows/win32_hot_key.h"
#include "platform/windows/win32_system_error.h"
#include "test_window.h"

namespace zentrivo::windows {
namespace {

struct ParseCase {
    const char* text;
    HotKey expected;
};

class ShortcutParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ShortcutParsing, GivesModifiersAndVirtualKey) {
    const auto parsed = hot_key_from_text(GetParam().text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), GetParam().expected);
}

// Modifiers are ORed together in any number, including none: "F1" expects mask 0. Letters and
// digits use their uppercase character code as virtual key, so "k" and "K" give the same result.
// In "Ctrl++" the first plus separates and the second is the key, the same as "Ctrl+Plus".
// Punctuation such as ";" expects the key that types it on a US layout.
INSTANTIATE_TEST_SUITE_P(
    RecordedForms, ShortcutParsing,
    ::testing::Values(
        ParseCase{"Ctrl+Alt+K", {MOD_CONTROL | MOD_ALT, 'K'}},
        ParseCase{"Ctrl+Shift+F8", {MOD_CONTROL | MOD_SHIFT, VK_F8}},
        ParseCase{"Meta+Space", {MOD_WIN, VK_SPACE}},
        ParseCase{"Ctrl+Alt+k", {MOD_CONTROL | MOD_ALT, 'K'}}, ParseCase{"Alt+7", {MOD_ALT, '7'}},
        ParseCase{"Ctrl+Alt+Shift+Meta+F24", {MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN, VK_F24}},
        ParseCase{"F1", {0, VK_F1}}, ParseCase{"Ctrl+Enter", {MOD_CONTROL, VK_RETURN}},
        ParseCase{"Alt+Tab", {MOD_ALT, VK_TAB}}, ParseCase{"Ctrl+ArrowUp", {MOD_CONTROL, VK_UP}},
        ParseCase{"Shift+PageDown", {MOD_SHIFT, VK_NEXT}},
        ParseCase{"Ctrl+Escape", {MOD_CONTROL, VK_ESCAPE}},
        ParseCase{"Control+Backspace", {MOD_CONTROL, VK_BACK}},
        ParseCase{"Ctrl+;", {MOD_CONTROL, VK_OEM_1}}, ParseCase{"Ctrl+/", {MOD_CONTROL, VK_OEM_2}},
        ParseCase{"Ctrl++", {MOD_CONTROL, VK_OEM_PLUS}},
        ParseCase{"Ctrl+Plus", {MOD_CONTROL, VK_OEM_PLUS}},
        ParseCase{"Win+Esc", {MOD_WIN, VK_ESCAPE}}, ParseCase{"Alt+Numpad7", {MOD_ALT, VK_NUMPAD7}},
        ParseCase{"Ctrl+-", {MOD_CONTROL, VK_OEM_MINUS}}));

struct BadCase {
    const char* text;
    const char* error;
};

class ShortcutRejection : public ::testing::TestWithParam<BadCase> {};

// The whole message is compared, so a change of wording in the parser has to be made in the table
// too.
TEST_P(ShortcutRejection, NamesWhatIsWrong) {
    const auto parsed = hot_key_from_text(GetParam().text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), GetParam().error);
}

// Names are matched exactly: "ctrl" in lower case and " K" with a space are refused rather than
// repaired. "Ctrl+" has an empty key at the end, while "Ctrl++K" has an empty name in the middle
// and gets a different message. F25 is one past the last function key, F24.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ShortcutRejection,
    ::testing::Values(
        BadCase{"", "The shortcut is empty"}, BadCase{"  ", "The shortcut is empty"},
        BadCase{"Ctrl+", "\"\" is not a key this system can register"},
        BadCase{"Ctrl+Alt", "A shortcut needs a key besides its modifiers"},
        BadCase{"Hyper+K",
                "\"Hyper\" is not a modifier; use Ctrl, Alt, Shift or Meta before the key"},
        BadCase{"ctrl+alt+k",
                "\"ctrl\" is not a modifier; use Ctrl, Alt, Shift or Meta before the key"},
        BadCase{"Ctrl++K", "\"Ctrl++K\" has an empty name between two \"+\""},
        BadCase{"Ctrl+F25", "\"F25\" is not a key this system can register"},
        BadCase{"Ctrl+KK", "\"KK\" is not a key this system can register"},
        BadCase{"Ctrl+ K", "\" K\" is not a key this system can register"},
        // Only the keyboard layout can refuse a character: no key of a US layout types it.
        BadCase{"Ctrl+\u00e9", "No key of this keyboard types \"\u00e9\""}));

class ShortcutServiceTest : public ::testing::Test {
protected:
    // Hot keys are shared by the whole session, so a combination left registered could make a
    // later test fail as taken.
    void TearDown() override {
        (void)first_service.unregister_all();
        (void)second_service.unregister_all();
    }

    // The windows are declared before the services that refer to them, so they are destroyed after
    // them.
    MessageWindow first_window;
    MessageWindow second_window;
    Win32ShortcutService first_service{first_window};
    Win32ShortcutService second_service{second_window};
};

TEST_F(ShortcutServiceTest, TakenCombinationGivesTheSystemsMessage) {
    ASSERT_TRUE(first_service.register_shortcut("Ctrl+Alt+Shift+F9").ok());
    // Same text, other window: the system refuses it because the first service still holds the
    // combination.
    const Status taken = second_service.register_shortcut("Ctrl+Alt+Shift+F9");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), os_error_description(ERROR_HOTKEY_ALREADY_REGISTERED));

    // Once the holder lets go the combination is free again.
    ASSERT_TRUE(first_service.unregister_all().ok());
    EXPECT_TRUE(second_service.register_shortcut("Ctrl+Alt+Shift+F9").ok());
}

TEST_F(ShortcutServiceTest, MalformedTextIsRefusedBeforeTheSystemIsAsked) {
    // "Ctrl" is a valid modifier, so the refusal comes from the key name and carries the parser's
    // wording, not a system error.
    const Status refused = first_service.register_shortcut("Ctrl+Nothing");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "\"Nothing\" is not a key this system can register");
}

TEST_F(ShortcutServiceTest, PressedCombinationReachesTheHandlerOnce) {
    std::vector<std::pair<std::string, ShortcutState>> fired;
    first_service.set_handler(
        [&](const std::string& text, ShortcutState state) { fired.emplace_back(text, state); });
    ASSERT_TRUE(first_service.register_shortcut("Ctrl+Alt+K").ok());

    // Gives the key strokes a focused window to land in, so that a K which was not swallowed would
    // be recorded.
    testing::RecordingWindow focus({50, 50, 200, 200});
    focus.focus();
    testing::send_key(VK_LCONTROL, true);
    testing::send_key(VK_LMENU, true);
    // The modifiers must already be down here, since the system matches the combination when the K
    // goes down.
    testing::send_key('K', true);
    testing::send_key('K', false);
    testing::send_key(VK_LMENU, false);
    testing::send_key(VK_LCONTROL, false);
    ASSERT_TRUE(testing::pump_until([&] { return !fired.empty(); }));
    // Keeps pumping after the first call so that a second one, for the release for instance, would
    // arrive before the count is checked.
    testing::pump_for(std::chrono::milliseconds(50));

    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, "Ctrl+Alt+K");
    EXPECT_EQ(fired[0].second, ShortcutState::pressed);
    // The combination belongs to the program: the focused window never sees the K.
    for (const auto& message : focus.messages_of({WM_KEYDOWN, WM_SYSKEYDOWN})) {
        EXPECT_NE(message.wparam, static_cast<WPARAM>('K'));
    }
}

} // namespace
} // namespace zentrivo::windows
