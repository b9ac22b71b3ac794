/*
 * Runs parse_shortcut_text over two tables, one of texts it accepts and one of texts it refuses.
 * Names are separated by "+", the last one is the key and those before it are modifiers. Accepted
 * texts are compared field by field after alternative spellings have become the standard names,
 * and refused ones by their complete error message.
 */
#include "platform/common/shortcut_text.h"

#include <gtest/gtest.h>

namespace zentrivo {
namespace {

// The four flags stand in the order Ctrl, Alt, Shift, Meta, whatever order the text uses.
struct Accepted {
    const char* text;
    bool ctrl, alt, shift, meta;
    const char* key;
};

TEST(ShortcutText, ReadsTheFormTheSettingsPageRecords) {
    // A plus sign is both separator and key: in "Ctrl+Shift++" the final one is the key. A single
    // letter is raised to upper case, so "Alt+k" gives "K".
    const Accepted cases[] = {
        {"Ctrl+Alt+K", true, true, false, false, "K"},
        {"Ctrl+Shift+F8", true, false, true, false, "F8"},
        {"Meta+Space", false, false, false, true, "Space"},
        {"Alt+k", false, true, false, false, "K"},
        {"Ctrl+Shift++", true, false, true, false, "+"},
        {"F12", false, false, false, false, "F12"},
        {"Ctrl+ArrowUp", true, false, false, false, "ArrowUp"},
        {"Ctrl+Alt+Shift+Meta+1", true, true, true, true, "1"},
        {"Ctrl+Numpad7", true, false, false, false, "Numpad7"},
        // Spellings typed by hand give the page's names.
        {"Control+Esc", true, false, false, false, "Escape"},
        {"Win+Return", false, false, false, true, "Enter"},
        {"Super+Up", false, false, false, true, "ArrowUp"},
        {"Ctrl+Plus", true, false, false, false, "+"},
        {"Alt+Del", false, true, false, false, "Delete"},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_shortcut_text(c.text);
        // Stops before the lines below read a result that is not there.
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->ctrl, c.ctrl);
        EXPECT_EQ(parsed->alt, c.alt);
        EXPECT_EQ(parsed->shift, c.shift);
        EXPECT_EQ(parsed->meta, c.meta);
        EXPECT_EQ(parsed->key, c.key);
    }
}

TEST(ShortcutText, RefusesMalformedTextWithAReason) {
    // Alternative spellings are resolved before duplicates are looked for, so "Control+Ctrl+K"
    // names Ctrl twice. Blank text counts as empty, yet a space beside a name is not trimmed: "
    // Ctrl" is no modifier. Apart from single letters, case matters, as "ctrl" and "enter" show. A
    // text ending in a modifier gets its own message instead of being called an unknown key.
    const std::pair<const char*, const char*> cases[] = {
        {"", "The shortcut is empty"},
        {"Ctrl", "A shortcut needs a key besides its modifiers"},
        {"Ctrl+Alt", "A shortcut needs a key besides its modifiers"},
        {"Ctrl+Ctrl+K", "The modifier Ctrl is named twice"},
        {"Hyper+K", "\"Hyper\" is not a modifier; use Ctrl, Alt, Shift or Meta before the key"},
        {" Ctrl+Alt+K", "\" Ctrl\" is not a modifier; use Ctrl, Alt, Shift or Meta before the key"},
        {"Ctrl+Foo", "\"Foo\" is not a key this system can register"},
        {"Ctrl+F25", "\"F25\" is not a key this system can register"},
        {"Ctrl+", "\"\" is not a key this system can register"},
        {"   ", "The shortcut is empty"},
        {"Ctrl++K", "\"Ctrl++K\" has an empty name between two \"+\""},
        {"Control+Ctrl+K", "The modifier Ctrl is named twice"},
        {"ctrl+alt+k", "\"ctrl\" is not a modifier; use Ctrl, Alt, Shift or Meta before the key"},
        {"Ctrl+enter", "\"enter\" is not a key this system can register"},
        {"Ctrl+KK", "\"KK\" is not a key this system can register"},
        {"Ctrl+F0", "\"F0\" is not a key this system can register"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const auto parsed = parse_shortcut_text(text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), message);
    }
}

} // namespace
} // namespace zentrivo
