/*
 * Builds one sentence of advice by gluing constant fragments together, picked by what the desktop
 * string contains. KDE has its own fixed text and is tested first; the table of compositors is
 * then searched in order, and a general text covers a desktop that is unset or matches nothing.
 * The three results share the opening reason and the closing note on the input group, so a new
 * branch should keep both. Nothing is stored between calls.
 */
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

// sway's binding runs `nop`, which starts no process: the program hears it through sway's IPC.
// The other compositors can only start a program, and zentrivo-activate is the smallest one.
constexpr CompositorLine LINES[] = {
    {"sway", "sway", "bindsym --release Shift_L nop zentrivo-shift-released",
     "to sway's config and run \"swaymsg reload\""},
    {"Hyprland", "Hyprland", "bindr = SHIFT, Shift_L, exec, zentrivo-activate", "to hyprland.conf"},
    {"river", "river", "riverctl map -release normal None Shift_L spawn zentrivo-activate",
     "to river's init"},
};

// Ends in "so " and a fragment must follow it; the input group note begins with a space and
// carries the final period, so the middle parts have neither.
constexpr std::string_view WHY = "Wayland lets no program watch the keys typed to others, so ";
constexpr std::string_view INPUT_GROUP =
    " (members of the input group need none: Zentrivo then reads the keyboards itself).";
// sway and KWin let a program add its binding itself: Zentrivo offers it once, at start.
constexpr std::string_view SWAY_OFFER =
    "; Zentrivo offers to add it itself, with bindings that keep a Shift-click, a Shift-drag, a "
    "Shift+wheel turn and a long hold from opening it (the line alone opens it on those too)";

constexpr std::string_view KDE_DESKTOP = "KDE";
constexpr std::string_view KDE_SHORTCUT =
    "KWin hands the Left Shift tap to Zentrivo: Zentrivo offers to add the line "
    "\"Shift=app.zentrivo.desktop,/app/zentrivo/desktop/Activation,"
    "app.zentrivo.desktop.Activation,Tap\" to the [ModifierOnlyShortcuts] group of "
    "~/.config/kwinrc itself (or add it by hand and run \"qdbus org.kde.KWin /KWin "
    "reconfigure\"); a recorded combination is a custom shortcut in System Settings running "
    "\"zentrivo-activate\". KWin cannot tell a long hold of Shift from a tap";

} // namespace

std::string compositor_binding_advice(const std::optional<std::string>& current_desktop) {
    // A substring test, because XDG_CURRENT_DESKTOP may be a colon-separated list: "sway:wlroots"
    // still finds sway. It is case-sensitive, so "kde" would fall through to the general text.
    if (current_desktop && current_desktop->find(KDE_DESKTOP) != std::string::npos) {
        return std::string(WHY) + std::string(KDE_SHORTCUT) + std::string(INPUT_GROUP);
    }
    // The first matching row wins. With no desktop value no row can match, and the loop falls
    // through.
    for (const CompositorLine& known : LINES) {
        if (current_desktop && current_desktop->find(known.desktop) != std::string::npos) {
            return std::string(WHY) + std::string(known.compositor) +
                   " hands the Left Shift tap to Zentrivo: add the line \"" +
                   std::string(known.line) + "\" " + std::string(known.where) +
                   (known.compositor == "sway" ? std::string(SWAY_OFFER) : std::string()) +
                   std::string(INPUT_GROUP);
        }
    }
    // The example here is labelled sway but is taken by position, so the sway row must stay first
    // in the table.
    return std::string(WHY) +
           "your compositor hands the Left Shift tap to Zentrivo: bind the release of Left Shift "
           "to the command \"zentrivo-activate\" (on sway: \"" +
           std::string(LINES[0].line) + "\")" + std::string(INPUT_GROUP);
}

} // namespace zentrivo::linux_desktop
