/*
 * Compares the sentence that compositor_binding_advice returns with the full expected text, for
 * four desktop names with advice of their own, for one without, and for no name at all. A table
 * pairs an optional name with its text, a middle part set between a shared opening and a shared
 * ending, and one loop runs through it. The comparison is exact, so a change of wording, spacing
 * or quoting in the advice has to be made here as well.
 */
#include <gtest/gtest.h>

#include "platform/linux/wayland/compositor_binding_advice.h"

namespace zentrivo::linux_desktop {
namespace {

TEST(CompositorBindingAdvice, EachCompositorGetsItsOneLine) {
    // The opening ends with a space and the ending starts with one, so the middle parts in the
    // table have none at either end.
    const std::string why = "Wayland lets no program watch the keys typed to others, so ";
    const std::string group = " (members of the input group need none: Zentrivo then reads the "
                              "keyboards itself).";
    // No value in desktop means that no name is known, which is not the same input as an
    // unrecognised name. Both lead to the general advice, as the last two cases show.
    struct Case {
        std::optional<std::string> desktop;
        std::string advice;
    };
    // The names are given in the letter case used here, "sway" in small letters but "Hyprland"
    // with a capital. For "KDE" the text speaks of KWin.
    const Case cases[] = {
        {"sway", why +
                     "sway hands the Left Shift tap to Zentrivo: add the line \"bindsym "
                     "--release Shift_L nop zentrivo-shift-released\" to sway's config and run "
                     "\"swaymsg reload\"; Zentrivo offers to add it itself, with bindings that "
                     "keep a Shift-click, a Shift-drag, a Shift+wheel turn and a long hold from "
                     "opening it (the line alone opens it on those too)" +
                     group},
        {"Hyprland", why +
                         "Hyprland hands the Left Shift tap to Zentrivo: add the line \"bindr = "
                         "SHIFT, Shift_L, exec, zentrivo-activate\" to hyprland.conf" +
                         group},
        {"river", why +
                      "river hands the Left Shift tap to Zentrivo: add the line \"riverctl map "
                      "-release normal None Shift_L spawn zentrivo-activate\" to river's init" +
                      group},
        {"KDE", why +
                    "KWin hands the Left Shift tap to Zentrivo: Zentrivo offers to add the line "
                    "\"Shift=app.zentrivo.desktop,/app/zentrivo/desktop/Activation,"
                    "app.zentrivo.desktop.Activation,Tap\" to the [ModifierOnlyShortcuts] group "
                    "of ~/.config/kwinrc itself (or add it by hand and run \"qdbus "
                    "org.kde.KWin /KWin reconfigure\"); a recorded combination is a custom "
                    "shortcut in System Settings running \"zentrivo-activate\". KWin cannot "
                    "tell a long hold of Shift from a tap" +
                    group},
        {std::nullopt, why +
                           "your compositor hands the Left Shift tap to Zentrivo: bind the "
                           "release of Left Shift to the command \"zentrivo-activate\" (on "
                           "sway: \"bindsym --release Shift_L nop zentrivo-shift-released\")" +
                           group},
        {"Wayfire", why +
                        "your compositor hands the Left Shift tap to Zentrivo: bind the release "
                        "of Left Shift to the command \"zentrivo-activate\" (on sway: "
                        "\"bindsym --release Shift_L nop zentrivo-shift-released\")" +
                        group},
    };
    for (const Case& c : cases) {
        // The fallback "none" gives a failure message something to print when desktop holds no
        // value.
        EXPECT_EQ(compositor_binding_advice(c.desktop), c.advice) << c.desktop.value_or("none");
    }
}

} // namespace
} // namespace zentrivo::linux_desktop
