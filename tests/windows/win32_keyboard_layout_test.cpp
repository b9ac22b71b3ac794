#include "platform/windows/win32_keyboard_layout.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace zentrivo::windows {
namespace {

std::string joined(const KeyLabels& labels) {
    std::string text;
    for (const std::string& label : labels) {
        text += label;
    }
    return text;
}

// The layout the test expects the system to have, as its thirty labels: the test's runner sets
// the keyboard (under Wine, the X server's layout, which Wine's keyboard follows).
std::string expected_labels() {
    const char* labels = std::getenv("ZENTRIVO_EXPECTED_KEY_LABELS");
    return labels != nullptr ? labels : "QWERTYUIOPASDFGHJKL;ZXCVBNM,./";
}

TEST(Win32KeyboardLayout, TheLabelsAreWhatTheLayoutPrintsAtEachPlace) {
    EXPECT_EQ(joined(key_labels_of_layout(GetKeyboardLayout(0))), expected_labels());
    Win32KeyboardLayout layout;
    EXPECT_EQ(joined(layout.key_labels()), expected_labels()) << "the foreground thread's layout";
}

} // namespace
} // namespace zentrivo::windows
