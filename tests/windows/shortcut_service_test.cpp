/*
 * Checks how shortcut text becomes a system hot key and how a press comes back to the program. Two
 * parameterized suites feed parse_shortcut with accepted and refused texts and compare the
 * modifiers and key, or the exact error. The service tests then register real, system-wide
 * combinations through two services with a window each, so one can hold what the other asks for.
 * They need an interactive desktop on which the chosen combinations are free, and each test gives
 * its combinations back at the end.
 */
#include "platform/windows/shortcut_service.h"

#include <gtest/gtest.h>

#include "platform/windows/shortcut_parser.h"
#include "platform/windows/system_error.h"
#include "test_window.h"

namespace zentrivo::windows {
namespace {

struct ParseCase {
    const char* text;
    HotKey expected;
};

class ShortcutParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ShortcutParsing, GivesModifiersAndVirtualKey) {
    const auto parsed = parse_shortcut(GetParam().text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), GetParam().expected);
}

// Letters and digits use their character code as the virtual key, so "Alt+7" gives MOD_ALT and
// '7'. Names match in any case, "Control" equals "Ctrl", and a lone key such as F1 is valid with
// modifiers 0. In "Ctrl++" the first plus separates and the second is the key itself, the same key
// as in "Ctrl+Plus".
INSTANTIATE_TEST_SUITE_P(
    RecordedForms, ShortcutParsing,
    ::testing::Values(
        ParseCase{"Ctrl+Alt+K", {MOD_CONTROL | MOD_ALT, 'K'}},
        ParseCase{"Ctrl+Shift+F8", {MOD_CONTROL | MOD_SHIFT, VK_F8}},
        ParseCase{"Meta+Space", {MOD_WIN, VK_SPACE}},
        ParseCase{"ctrl+alt+k", {MOD_CONTROL | MOD_ALT, 'K'}}, ParseCase{"Alt+7", {MOD_ALT, '7'}},
        ParseCase{"Ctrl+Alt+Shift+Meta+F24", {MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN, VK_F24}},
        ParseCase{"F1", {0, VK_F1}}, ParseCase{"Ctrl+Enter", {MOD_CONTROL, VK_RETURN}},
        ParseCase{"Alt+Tab", {MOD_ALT, VK_TAB}}, ParseCase{"Ctrl+ArrowUp", {MOD_CONTROL, VK_UP}},
        ParseCase{"Shift+PageDown", {MOD_SHIFT, VK_NEXT}},
        ParseCase{"Ctrl+Escape", {MOD_CONTROL, VK_ESCAPE}},
        ParseCase{"Control+Backspace", {MOD_CONTROL, VK_BACK}},
        ParseCase{"Ctrl+;", {MOD_CONTROL, VK_OEM_1}}, ParseCase{"Ctrl+/", {MOD_CONTROL, VK_OEM_2}},
        ParseCase{"Ctrl++", {MOD_CONTROL, VK_OEM_PLUS}},
        ParseCase{"Ctrl+Plus", {MOD_CONTROL, VK_OEM_PLUS}}));

// The error is compared in full, because it is the text handed on to the caller.
struct BadCase {
    const char* text;
    const char* error;
};

class ShortcutRejection : public ::testing::TestWithParam<BadCase> {};

TEST_P(ShortcutRejection, NamesWhatIsWrong) {
    const auto parsed = parse_shortcut(GetParam().text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), GetParam().error);
}

// The near misses mark the limits of the parser. "Ctrl+" has nothing after the separator, while
// "Ctrl++K" has an empty part between two separators, unlike the valid "Ctrl++". Function keys end
// at F24, so F25 is unknown. Blank text counts as empty, yet a space inside a part is kept, so "
// K" is not K.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ShortcutRejection,
    ::testing::Values(BadCase{"", "Shortcut cannot be empty"},
                      BadCase{"  ", "Shortcut cannot be empty"},
                      BadCase{"Ctrl+", "Shortcut \"Ctrl+\" has no key after its modifiers"},
                      BadCase{"Ctrl+Alt",
                              "Shortcut \"Ctrl+Alt\" needs a key besides its modifiers"},
                      BadCase{"Hyper+K", "Unknown modifier \"Hyper\" in shortcut \"Hyper+K\""},
                      BadCase{"Ctrl++K", "Shortcut \"Ctrl++K\" has an empty part"},
                      BadCase{"Ctrl+F25", "Unknown key \"F25\" in shortcut \"Ctrl+F25\""},
                      BadCase{"Ctrl+KK", "Unknown key \"KK\" in shortcut \"Ctrl+KK\""},
                      BadCase{"Ctrl+ K", "Unknown key \" K\" in shortcut \"Ctrl+ K\""}));

// Two services on separate windows compete for the same combinations within one process.
class ShortcutServiceTest : public ::testing::Test {
protected:
    // Hot keys belong to the whole session, so one left registered would make a later registration
    // fail. The results are ignored because a test may have registered nothing.
    void TearDown() override {
        (void)first_service.unregister_all();
        (void)second_service.unregister_all();
    }

    MessageWindow first_window;
    MessageWindow second_window;
    Win32ShortcutService first_service{first_window};
    Win32ShortcutService second_service{second_window};
};

TEST_F(ShortcutServiceTest, TakenCombinationGivesTheSystemsMessage) {
    ASSERT_TRUE(first_service.register_shortcut("Ctrl+Alt+Shift+F9").ok());
    const Status taken = second_service.register_shortcut("Ctrl+Alt+Shift+F9");
    ASSERT_FALSE(taken.ok());
    // The caller gets the system's own description of the error code, so the expectation is built
    // from the code and holds in any display language.
    EXPECT_EQ(taken.error(), os_error_description(ERROR_HOTKEY_ALREADY_REGISTERED));

    // Once the holder lets go the combination is free again.
    ASSERT_TRUE(first_service.unregister_all().ok());
    EXPECT_TRUE(second_service.register_shortcut("Ctrl+Alt+Shift+F9").ok());
}

// The error is the parser's own text naming the bad key, not a message from the system.
TEST_F(ShortcutServiceTest, MalformedTextIsRefusedBeforeTheSystemIsAsked) {
    const Status refused = first_service.register_shortcut("Ctrl+Nothing");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Unknown key \"Nothing\" in shortcut \"Ctrl+Nothing\"");
}

TEST_F(ShortcutServiceTest, PressedCombinationReachesTheHandlerOnce) {
    std::vector<std::pair<std::string, ShortcutState>> fired;
    first_service.set_handler(
        [&](const std::string& text, ShortcutState state) { fired.emplace_back(text, state); });
    ASSERT_TRUE(first_service.register_shortcut("Ctrl+Alt+K").ok());

    // Gives the injected keys a focused window to go to, one that records whatever the hot key
    // does not take.
    testing::RecordingWindow focus({50, 50, 200, 200});
    focus.focus();
    // Modifiers go down before K and come up after it, as the combination counts only if both are
    // held when K is pressed. Leaving one down would disturb later tests.
    testing::send_key(VK_LCONTROL, true);
    testing::send_key(VK_LMENU, true);
    testing::send_key('K', true);
    testing::send_key('K', false);
    testing::send_key(VK_LMENU, false);
    testing::send_key(VK_LCONTROL, false);
    ASSERT_TRUE(testing::pump_until([&] { return !fired.empty(); }));
    // Keeps pumping after the first call so that a second one, for example on release, would show
    // up in the count.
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
