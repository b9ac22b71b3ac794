#include "platform/linux/wayland/compositor_binding_advice.h"

#include <string_view>

namespace zentrivo::linux_desktop {
namespace {

struct CompositorLine {
    std::string_view desktop; // as XDG_CURRENT_DESKTOP names it
    std::string_view compositor;
    std::string_view line;
    std::string_view where;
};

constexpr CompositorLine LINES[] = {
    {"sway", "sway", "bindsym --release Shift_L exec zentrivo --activate",
     "to sway's config and run \"swaymsg reload\""},
    {"Hyprland", "Hyprland", "bindr = SHIFT, Shift_L, exec, zentrivo --activate",
     "to hyprland.conf"},
    {"river", "river", "riverctl map -release normal None Shift_L spawn 'zentrivo --activate'",
     "to river's init"},
};

constexpr std::string_view WHY = "Wayland lets no program watch the keys typed to others, so ";
constexpr std::string_view INPUT_GROUP =
    " (members of the input group need none: Zentrivo then reads the keyboards itself).";

// Plasma runs commands from key combinations only; a lone modifier may only call a D-Bus method,
// and Zentrivo offers none.
constexpr std::string_view KDE_DESKTOP = "KDE";
constexpr std::string_view KDE_SHORTCUT =
    "KDE Plasma hands the activation to Zentrivo: in System Settings, Shortcuts, add a custom "
    "shortcut that runs the command \"zentrivo --activate\" on a key combination of your choice "
    "(Plasma binds commands to combinations, not to a lone Left Shift)";

} // namespace

std::string compositor_binding_advice(const std::optional<std::string>& current_desktop) {
    if (current_desktop && current_desktop->find(KDE_DESKTOP) != std::string::npos) {
        return std::string(WHY) + std::string(KDE_SHORTCUT) + std::string(INPUT_GROUP);
    }
    for (const CompositorLine& known : LINES) {
        if (current_desktop && current_desktop->find(known.desktop) != std::string::npos) {
            return std::string(WHY) + std::string(known.compositor) +
                   " hands the Left Shift tap to Zentrivo: add the line \"" +
                   std::string(known.line) + "\" " + std::string(known.where) +
                   std::string(INPUT_GROUP);
        }
    }
    return std::string(WHY) +
           "your compositor hands the Left Shift tap to Zentrivo: bind the release of Left Shift "
           "to the command \"zentrivo --activate\" (on sway: \"" +
           std::string(LINES[0].line) + "\")" + std::string(INPUT_GROUP);
}

} // namespace zentrivo::linux_desktop
