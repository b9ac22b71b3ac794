/*
 * Tries spellings of the left Shift shortcut: letter case is ignored, but the rest must match
 * exactly, so an added space, a trailing plus, a missing letter or an empty text is refused.
 */
#include "hook/activation_shortcut.h"

#include <gtest/gtest.h>

namespace zentrivo {
namespace {

TEST(ActivationShortcut, TheHookShortcutIsLeftShiftInAnyLetterCase) {
    const std::pair<const char*, bool> cases[] = {
        {"LeftShift", true},   {"leftshift", true},   {"LEFTSHIFT", true},   {"lEfTsHiFt", true},
        {" LeftShift", false}, {"LeftShift ", false}, {"Left Shift", false}, {"LeftShift+", false},
        {"", false},           {"Ctrl+Alt+K", false}, {"LeftShif", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(is_hook_shortcut(text), expected);
    }
}

} // namespace
} // namespace zentrivo
