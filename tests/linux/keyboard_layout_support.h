#pragma once

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/keyboard_layout.h"

namespace zentrivo::linux_desktop::testing {

// The thirty labels as one text, in place order: "QWERTYUIOP..." for a US layout.
inline std::string joined(const KeyLabels& labels) {
    std::string text;
    for (const std::string& label : labels) {
        text += label;
    }
    return text;
}

// Switches the test's X server to `layout` ("fr", "us,de"), as a panel's switcher does.
inline void set_layout(const char* layout) {
    const std::string command =
        std::string("setxkbmap -rules evdev -model pc105 -layout ") + layout;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace zentrivo::linux_desktop::testing
