/*
 * Checks how the program's Shift entry is put into and taken out of the text of kwinrc, and how
 * the record of the user's answer is kept on disk. The edits take text and return text, so these
 * cases touch no real configuration. Both directions follow one rule: a Shift line that holds
 * somebody else's value is left as it is.
 */
#include <gtest/gtest.h>

#include "platform/linux/wayland/desktop_activation_record.h"
#include "platform/linux/wayland/kwin_modifier_shortcut.h"

namespace zentrivo::linux_desktop {
namespace {

// Built by the function under test and shared by the tests below; the first test pins its exact
// text, so the others can rely on it.
const std::string ENTRY = kwin_shift_entry("app.zentrivo.desktop");

TEST(KwinModifierShortcut, TheEntryNamesTheProgramsMethod) {
    // The object path is the id with its dots turned into slashes, and the interface is the id
    // with ".Activation" added.
    EXPECT_EQ(ENTRY, "app.zentrivo.desktop,/app/zentrivo/desktop/Activation,"
                     "app.zentrivo.desktop.Activation,Tap");
}

TEST(KwinModifierShortcut, TheEntryIsAddedWhereShiftIsFreeAndNeverOverAUsersOwn) {
    const std::string line = "Shift=" + ENTRY + "\n";
    struct Case {
        const char* name;
        std::string kwinrc;
        KwinrcOutcome outcome;
        std::string result;
    };
    // Only a Shift line inside [ModifierOnlyShortcuts] counts. A new section goes at the end after
    // a blank line, an existing one gets the line after its last entry, and an empty Shift is
    // replaced instead of duplicated.
    const Case cases[] = {
        {"no kwinrc", "", KwinrcOutcome::added, "[ModifierOnlyShortcuts]\n" + line},
        {"other sections only", "[Windows]\nBorderless=true\n", KwinrcOutcome::added,
         "[Windows]\nBorderless=true\n\n[ModifierOnlyShortcuts]\n" + line},
        {"the section with Meta", "[ModifierOnlyShortcuts]\nMeta=a,b,c,d\n\n[Other]\nx=1\n",
         KwinrcOutcome::added,
         "[ModifierOnlyShortcuts]\nMeta=a,b,c,d\n" + line + "\n[Other]\nx=1\n"},
        {"an empty Shift", "[ModifierOnlyShortcuts]\nShift=\n", KwinrcOutcome::added,
         "[ModifierOnlyShortcuts]\n" + line},
        {"ours already", "[ModifierOnlyShortcuts]\n" + line, KwinrcOutcome::already_there,
         "[ModifierOnlyShortcuts]\n" + line},
        {"the user's own", "[ModifierOnlyShortcuts]\nShift=org.kde.krunner,/App,a,b\n",
         KwinrcOutcome::taken, "[ModifierOnlyShortcuts]\nShift=org.kde.krunner,/App,a,b\n"},
        {"Shift in another section", "[Other]\nShift=x\n", KwinrcOutcome::added,
         "[Other]\nShift=x\n\n[ModifierOnlyShortcuts]\n" + line},
    };
    for (const Case& c : cases) {
        const KwinrcEdit edit = kwinrc_with_shift_entry(c.kwinrc, ENTRY);
        EXPECT_EQ(edit.outcome, c.outcome) << c.name;
        // The text is compared for every outcome, so already_there and taken must return the input
        // unchanged.
        EXPECT_EQ(edit.text, c.result) << c.name;
    }
}

TEST(KwinModifierShortcut, OnlyTheProgramsOwnEntryIsTakenAway) {
    const std::string line = "Shift=" + ENTRY + "\n";
    struct Case {
        const char* name;
        std::string kwinrc;
        std::optional<std::string> result;
    };
    // nullopt says there is nothing of ours to remove, which a caller can tell apart from an
    // edited text.
    const Case cases[] = {
        {"ours", "[ModifierOnlyShortcuts]\nMeta=a,b,c,d\n" + line + "[Other]\nx=1\n",
         "[ModifierOnlyShortcuts]\nMeta=a,b,c,d\n[Other]\nx=1\n"},
        {"changed by the user since", "[ModifierOnlyShortcuts]\nShift=x,y,z,w\n", std::nullopt},
        {"gone", "[ModifierOnlyShortcuts]\n", std::nullopt},
        {"no kwinrc", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kwinrc_without_shift_entry(c.kwinrc, ENTRY), c.result) << c.name;
    }
}

TEST(DesktopActivationRecord, ReadsWhatItWroteAndAnythingElseAsUnasked) {
    DesktopActivationRecord granted;
    granted.answer = DesktopActivationRecord::Answer::granted;
    granted.kwinrc_shift = ENTRY;
    const std::string text = desktop_activation_record_text(granted);
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentrivo-record-" + std::to_string(getpid()));
    const std::filesystem::path path = folder / "desktop-activation.json";
    // The test does not create the folder, so the write has to.
    ASSERT_TRUE(write_desktop_activation_record(path, granted));
    const DesktopActivationRecord read = read_desktop_activation_record(path);
    EXPECT_EQ(read.answer, DesktopActivationRecord::Answer::granted);
    EXPECT_EQ(read.kwinrc_shift, ENTRY);
    // A missing file is no error: it reads as a question not yet asked.
    EXPECT_EQ(read_desktop_activation_record(folder / "missing.json").answer,
              DesktopActivationRecord::Answer::unasked);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zentrivo::linux_desktop
