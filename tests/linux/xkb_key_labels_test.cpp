/*
 * Checks the keycap labels that xkb_key_labels reads from a compiled keymap for one layout group.
 * Each test compiles a keymap through the fixture, from layout names or from keymap text, and
 * compares all labels run together as one string. Such a string lists thirty places, ten for each
 * letter row from the top down: "QWERTYUIOP", "ASDFGHJKL;", "ZXCVBNM,./" for the US layout.
 */
#include "platform/linux/xkb_key_labels.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace zentrivo::linux_desktop {
namespace {

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
// Keymaps are reference counted and hold their own reference to the context, so one may be
// released before or after the fixture's.
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;

// Keymaps compiled from the installed xkeyboard-config data, as an X server or a compositor
// compiles them for `setxkbmap` and its like.
class XkbKeyLabels : public ::testing::Test {
protected:
    // A layout list such as "us,fr,de" gives one group for each entry. The result is null when the
    // names do not compile, so callers assert on it first.
    KeymapPtr keymap_of(const char* layout, const char* variant = "") {
        const xkb_rule_names names{"evdev", "pc105", layout, variant, ""};
        return KeymapPtr(
            xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    KeymapPtr keymap_from_text(const std::string& text) {
        return KeymapPtr(xkb_keymap_new_from_string(
            context_.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    // Holds the include paths through which both helpers find the installed data, including the
    // include statements inside keymap text.
    std::unique_ptr<xkb_context, ContextDeleter> context_{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
};

// Labels such as "Ö" take several bytes in UTF-8, so the joined text is compared whole and not
// indexed by place.
std::string joined(const KeyLabels& labels) {
    std::string text;
    for (const std::string& label : labels) {
        text += label;
    }
    return text;
}

TEST_F(XkbKeyLabels, EachLayoutShowsWhatItsKeycapsPrint) {
    struct Case {
        const char* layout;
        const char* variant;
        const char* labels;
    };
    const Case cases[] = {
        {"us", "", "QWERTYUIOPASDFGHJKL;ZXCVBNM,./"},
        {"fr", "", "AZERTYUIOPQSDFGHJKLMWXCVBN,;:!"},
        {"de", "", "QWERTZUIOPASDFGHJKLÖYXCVBNM,.-"},
        {"us", "dvorak", "',.PYFGCRLAOEUIDHTNS;QJKXBMWVZ"},
        {"es", "", "QWERTYUIOPASDFGHJKLÑZXCVBNM,.-"},
        {"se", "", "QWERTYUIOPASDFGHJKLÖZXCVBNM,.-"},
        // Bépo's sixth key of the top row is a dead circumflex: the accent is the label.
        {"fr", "bepo", "BÉPOÈ^VDLJAUIE,CTSRNÀYX.K'QGHF"},
    };
    for (const Case& c : cases) {
        const KeymapPtr keymap = keymap_of(c.layout, c.variant);
        ASSERT_NE(keymap, nullptr) << c.layout << " " << c.variant;
        EXPECT_EQ(joined(xkb_key_labels(keymap.get(), 0)), c.labels)
            << c.layout << " " << c.variant;
    }
}

TEST_F(XkbKeyLabels, TheLabelsFollowTheActiveGroup) {
    const KeymapPtr keymap = keymap_of("us,fr,de");
    ASSERT_NE(keymap, nullptr);
    EXPECT_EQ(joined(xkb_key_labels(keymap.get(), 0)), "QWERTYUIOPASDFGHJKL;ZXCVBNM,./");
    EXPECT_EQ(joined(xkb_key_labels(keymap.get(), 1)), "AZERTYUIOPQSDFGHJKLMWXCVBN,;:!");
    EXPECT_EQ(joined(xkb_key_labels(keymap.get(), 2)), "QWERTZUIOPASDFGHJKLÖYXCVBNM,.-");
}

TEST_F(XkbKeyLabels, APlaceThatPrintsNothingKeepsTheUsCharacter) {
    // Two places changed: one to a key without a character, one to a control character.
    const KeymapPtr keymap = keymap_from_text(R"(xkb_keymap {
        xkb_keycodes { include "evdev" };
        xkb_types { include "complete" };
        xkb_compat { include "complete" };
        xkb_symbols {
            include "pc+fr"
            key <AB10> { [ XF86AudioMute ] };
            key <AC01> { [ Return ] };
        };
    };)");
    ASSERT_NE(keymap, nullptr);
    // AB10 ends the bottom row and AC01 begins the home row. French would print "!" and "Q" there;
    // the expected string has the US "/" and "A" instead, with every other place still French.
    EXPECT_EQ(joined(xkb_key_labels(keymap.get(), 0)), "AZERTYUIOPASDFGHJKLMWXCVBN,;:/");
}

} // namespace
} // namespace zentrivo::linux_desktop
