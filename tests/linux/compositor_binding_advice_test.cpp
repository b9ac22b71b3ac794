#include <gtest/gtest.h>

#include "platform/linux/wayland/compositor_binding_advice.h"

namespace zentrivo::linux_desktop {
namespace {

TEST(CompositorBindingAdvice, EachCompositorGetsItsOneLine) {
    const std::string why = "Wayland lets no program watch the keys typed to others, so ";
    const std::string group = " (members of the input group need none: Zentrivo then reads the "
                              "keyboards itself).";
    struct Case {
        std::optional<std::string> desktop;
        std::string advice;
    };
    const Case cases[] = {
        {"sway", why +
                     "sway hands the Left Shift tap to Zentrivo: add the line \"bindsym "
                     "--release Shift_L exec zentrivo --activate\" to sway's config and run "
                     "\"swaymsg reload\"" +
                     group},
        {"Hyprland", why +
                         "Hyprland hands the Left Shift tap to Zentrivo: add the line \"bindr = "
                         "SHIFT, Shift_L, exec, zentrivo --activate\" to hyprland.conf" +
                         group},
        {"river", why +
                      "river hands the Left Shift tap to Zentrivo: add the line \"riverctl map "
                      "-release normal None Shift_L spawn 'zentrivo --activate'\" to river's "
                      "init" +
                      group},
        {"KDE", why +
                    "KDE Plasma hands the activation to Zentrivo: in System Settings, Shortcuts, "
                    "add a custom shortcut that runs the command \"zentrivo --activate\" on a "
                    "key combination of your choice (Plasma binds commands to combinations, not "
                    "to a lone Left Shift)" +
                    group},
        {std::nullopt, why +
                           "your compositor hands the Left Shift tap to Zentrivo: bind the "
                           "release of Left Shift to the command \"zentrivo --activate\" (on "
                           "sway: \"bindsym --release Shift_L exec zentrivo --activate\")" +
                           group},
        {"Wayfire", why +
                        "your compositor hands the Left Shift tap to Zentrivo: bind the release "
                        "of Left Shift to the command \"zentrivo --activate\" (on sway: "
                        "\"bindsym --release Shift_L exec zentrivo --activate\")" +
                        group},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compositor_binding_advice(c.desktop), c.advice) << c.desktop.value_or("none");
    }
}

} // namespace
} // namespace zentrivo::linux_desktop
