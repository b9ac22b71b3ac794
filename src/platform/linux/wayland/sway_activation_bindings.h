#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrivo::linux_desktop {

// What one of the program's sway bindings tells it. Every binding runs `nop <tag>` (beside what
// it replays), so sway starts no process and the program, subscribed to sway's `binding` events,
// learns of it within a millisecond.
enum class SwayActivationSignal {
    none,
    // Left Shift went down, and came up: the hook times the tap from these two, as from the keys.
    shift_pressed,
    shift_released,
    // A button or a wheel turn with Shift held: sway's Left Shift release binding would fire for
    // it, so it must spoil the tap. The binding replays it, so the application still gets it.
    pointer_with_shift,
    // The recorded combination.
    shortcut,
};

inline constexpr std::string_view SWAY_TAG_SHIFT_PRESSED = "zentrivo-shift-pressed";
inline constexpr std::string_view SWAY_TAG_SHIFT_RELEASED = "zentrivo-shift-released";
inline constexpr std::string_view SWAY_TAG_POINTER = "zentrivo-pointer-with-shift";
inline constexpr std::string_view SWAY_TAG_SHORTCUT = "zentrivo-shortcut";

// The signal a binding's command carries: the tag of a `nop` among its commands (separated by
// ";" or ","), or none.
SwayActivationSignal sway_activation_signal(std::string_view command);

// One binding as `bindsym` takes it: its flags and keys, and the command.
struct SwayBinding {
    std::string keys; // flags and the combination, e.g. "--release Shift_L"
    std::string command;

    // The command is quoted: sway splits what it runs at ";" before bindsym could take the rest.
    std::string bind_command() const { return "bindsym " + keys + " \"" + command + "\""; }
    // unbindsym needs the flags that tell bindings of the same keys apart.
    std::string unbind_command() const { return "unbindsym " + keys; }
};

// The bindings that make a lone Left Shift tap the activation and keep Shift-clicks, drags and
// wheel turns from counting as one: each button and wheel direction with Shift is tagged and
// replayed with `seat - cursor press`.
std::vector<SwayBinding> sway_tap_bindings();
// The recorded combination ("Ctrl+Alt+K") as sway names it ("Ctrl+Mod1+k"), bound to its tag;
// nothing for a text sway cannot take.
std::optional<SwayBinding> sway_shortcut_binding(std::string_view shortcut);

// Of `wanted`, those whose keys (with the flags that tell bindings apart) the user's config
// already binds with `bindsym`: the program must leave them alone.
std::vector<SwayBinding> sway_bindings_taken_by(std::string_view config_text,
                                                const std::vector<SwayBinding>& wanted);

} // namespace zentrivo::linux_desktop
