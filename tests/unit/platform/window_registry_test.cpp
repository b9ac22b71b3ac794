/*
 * Walks one WindowRegistry through a table of steps and checks the answer to each. The steps build
 * on one another, since a label taken, shown or removed in one row decides what the following rows
 * expect, so rows cannot be reordered or dropped freely. A second test looks at what a refused add
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/window_registry.h"

namespace zentrivo {
namespace {

// One step on a registry of two windows, "settings" and "overlay", and what it must answer.
struct Step {
    const char* name;
    // The operation decides which expectations count: add and ask_find check the error, remove
    // checks only the flag, and ask_visible checks both. Show and hide check nothing themselves;
    // the ask_visible row after them does.
    enum { add, remove, show, hide, ask_visible, ask_find } op;
    const char* label;
    // The error text, or empty for success.
    std::string error;
    // For remove: whether that was the last window; for ask_visible: the answer.
    bool flag = false;
};

TEST(WindowRegistry, AnswersEveryShellTheSameWay) {
    // Both windows exist before the first row. Removing "overlay" leaves "settings", so the flag
    // is false; removing it again finds nothing and also answers false. After it is added back and
    // "settings" goes, the final remove takes the last window and answers true.
    const std::vector<Step> steps = {
        {"a new window starts hidden", Step::ask_visible, "settings", "", false},
        {"a taken label is refused", Step::add, "settings",
         "a window labelled settings already exists"},
        {"an unknown label is not found", Step::ask_visible, "nothing",
         "window not found: nothing"},
        {"an unknown label is not found by require", Step::ask_find, "nothing",
         "window not found: nothing"},
        {"showing is remembered", Step::show, "overlay", ""},
        {"the shown window answers visible", Step::ask_visible, "overlay", "", true},
        {"the other stays hidden", Step::ask_visible, "settings", "", false},
        {"hiding is remembered", Step::hide, "overlay", ""},
        {"the hidden window answers hidden", Step::ask_visible, "overlay", "", false},
        {"removing one of two leaves one", Step::remove, "overlay", "", false},
        {"a removed window is not found", Step::ask_visible, "overlay",
         "window not found: overlay"},
        {"removing an unknown label changes nothing", Step::remove, "overlay", "", false},
        {"the label is free again", Step::add, "overlay", ""},
        {"a re-added window starts hidden", Step::ask_visible, "overlay", "", false},
        {"removing the first of two", Step::remove, "settings", "", false},
        {"removing the last window says so", Step::remove, "overlay", "", true},
    };
    WindowRegistry<std::string> registry;
    ASSERT_TRUE(registry.add("settings", "settings window").ok());
    ASSERT_TRUE(registry.add("overlay", "overlay window").ok());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        switch (step.op) {
        case Step::add: {
            const auto added = registry.add(step.label, "another window");
            // The error is read only on failure; success counts as an empty text, which matches a
            // row without an error.
            EXPECT_EQ(added.ok() ? "" : added.error(), step.error);
            break;
        }
        case Step::remove:
            EXPECT_EQ(registry.remove(step.label), step.flag);
            break;
        case Step::show:
        case Step::hide:
            // Both operations share this call, and the comparison gives true for show and false
            // for hide.
            registry.set_visible(step.label, step.op == Step::show);
            break;
        case Step::ask_visible: {
            const Result<bool> visible = registry.is_visible(step.label);
            EXPECT_EQ(visible.ok() ? "" : visible.error(), step.error);
            // On failure there is no value to read, so the row's flag is ignored.
            if (visible.ok()) {
                EXPECT_EQ(*visible, step.flag);
            }
            break;
        }
        case Step::ask_find: {
            const auto found = registry.require(step.label);
            EXPECT_EQ(found.ok() ? "" : found.error(), step.error);
            break;
        }
        }
    }
    // The final row removed the last window, so nothing may be left over from the refused or
    // repeated operations.
    EXPECT_TRUE(registry.empty());
}

TEST(WindowRegistry, ARefusedAddKeepsTheWindowThatWasThere) {
    WindowRegistry<std::string> registry;
    ASSERT_TRUE(registry.add("settings", "first").ok());
    // Made visible first, because a new window starts hidden: if the refused add replaced the
    // entry, or reset it, the last check would see false.
    registry.set_visible("settings", true);
    EXPECT_FALSE(registry.add("settings", "second").ok());
    EXPECT_EQ(*registry.find("settings"), "first");
    EXPECT_TRUE(registry.is_visible("settings").value());
}

} // namespace
} // namespace zentrivo
