#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentrivo::linux_desktop {

// KWin calls a D-Bus method when a modifier is pressed and released alone, and not when a key, a
// button or the wheel came between: kwinrc's [ModifierOnlyShortcuts] entry for the modifier
// names the service, path, interface and method. Left and right Shift are one modifier there.
inline constexpr std::string_view KWIN_ACTIVATION_PATH = "/app/zentrivo/desktop/Activation";
inline constexpr std::string_view KWIN_ACTIVATION_INTERFACE = "app.zentrivo.desktop.Activation";
inline constexpr std::string_view KWIN_ACTIVATION_METHOD = "Tap";

// "<service>,<path>,<interface>,<method>" for the program's method under `service`.
std::string kwin_shift_entry(std::string_view service);

enum class KwinrcOutcome {
    // The text gains the entry (or it was empty and now is the entry).
    added,
    // The entry is there already, as the program would write it.
    already_there,
    // The user's own modifier-only shortcut for Shift: left alone.
    taken,
};

struct KwinrcEdit {
    KwinrcOutcome outcome = KwinrcOutcome::added;
    std::string text; // the whole new kwinrc when added, else the old one
};

// kwinrc with `Shift=<entry>` in [ModifierOnlyShortcuts], every other line kept as it was.
KwinrcEdit kwinrc_with_shift_entry(std::string_view kwinrc, std::string_view entry);

// kwinrc without the program's Shift entry; nothing when the entry there is not `entry` (the
// user changed it since) or there is none.
std::optional<std::string> kwinrc_without_shift_entry(std::string_view kwinrc,
                                                      std::string_view entry);

} // namespace zentrivo::linux_desktop
