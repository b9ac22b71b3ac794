/*
 * Builds the sway bindings that report Shift, pointer buttons and the shortcut, and recognises
 * them again in the text of a command. Each binding runs a `nop` with a tag, which does nothing in
 * sway but carries the tag in its command, where sway_activation_signal looks for it.
 * sway_bindings_taken_by compares wanted bindings with a config text: both sides are reduced to a
 * binding_identity, so letter case and the order of keys do not matter. The functions pass plain
 * values and keep no changing state between calls.
 */
#include "platform/linux/wayland/sway_activation_bindings.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "platform/common/shortcut_text.h"

namespace zentrivo::linux_desktop {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower needs a value in the range of unsigned char; passing a negative char would be
    // undefined behaviour.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// The flags that make two bindings of the same keys different bindings in sway; the others
// (--no-repeat, --to-code, --no-warn) do not.
bool tells_bindings_apart(const std::string& flag) {
    static const std::set<std::string> FLAGS = {
        "--release", "--whole-window", "--border", "--exclude-titlebar", "--locked", "--inhibited"};
    return FLAGS.count(flag) != 0;
}

// A binding's identity in sway's eyes: the distinguishing flags and the keys, modifiers and
// names compared without regard to case, in any order.
std::string binding_identity(std::string_view keys_with_flags) {
    // `Mod1+Shift+e` and `shift+mod1+E` both become `e+mod1+shift+`. With --release in front the
    // result is `--release e+mod1+shift+`, a different binding.
    std::istringstream words{std::string(keys_with_flags)};
    std::set<std::string> flags;
    std::string word;
    std::string keys;
    while (words >> word) {
        if (word.rfind("--", 0) == 0) {
            if (word == "--whole-window") {
                flags.insert({"--border", "--exclude-titlebar"});
            }
            if (tells_bindings_apart(word)) {
                flags.insert(word);
            }
            continue;
        }
        // The first word that is not a flag holds the keys; anything after it has no part in the
        // identity.
        keys = word;
        break;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= keys.size()) {
        const std::size_t plus = keys.find('+', start);
        const std::size_t end = plus == std::string::npos ? keys.size() : plus;
        parts.push_back(lower(std::string_view(keys).substr(start, end - start)));
        start = end + 1;
    }
    std::sort(parts.begin(), parts.end());
    std::string identity;
    for (const std::string& flag : flags) {
        identity += flag + " ";
    }
    for (const std::string& part : parts) {
        identity += part + "+";
    }
    return identity;
}

// The keys and flags of one `bindsym` line of a config, or nothing for any other line.
std::optional<std::string> bindsym_keys(std::string_view line) {
    line = trim(line);
    constexpr std::string_view BINDSYM = "bindsym";
    // The size test has to come before the index, and the whitespace test rejects longer words
    // that merely begin with bindsym.
    if (line.substr(0, BINDSYM.size()) != BINDSYM || line.size() == BINDSYM.size() ||
        !std::isspace(static_cast<unsigned char>(line[BINDSYM.size()]))) {
        return std::nullopt;
    }
    std::istringstream words{std::string(line.substr(BINDSYM.size()))};
    std::string word;
    std::string keys;
    while (words >> word) {
        // `bindsym --release Shift_L exec foo` yields `--release Shift_L`: words are collected up
        // to the first one without `--`, and the command is dropped. A line with flags alone
        // yields nothing.
        keys += (keys.empty() ? "" : " ") + word;
        if (word.rfind("--", 0) != 0) {
            return keys;
        }
    }
    return std::nullopt;
}

std::string nop(std::string_view tag) {
    return "nop " + std::string(tag);
}

} // namespace

// Splits the command at ; and , and returns the signal of the first part that is a nop with a
// known tag. A pointer nop followed by `; seat - cursor press button1` therefore gives
// pointer_with_shift, although another command comes after it.
SwayActivationSignal sway_activation_signal(std::string_view command) {
    std::size_t start = 0;
    while (start <= command.size()) {
        const std::size_t end = command.find_first_of(";,", start);
        const std::string_view part =
            trim(command.substr(start, end == std::string_view::npos ? command.npos : end - start));
        std::istringstream words{std::string(part)};
        std::string verb;
        std::string tag;
        std::string extra;
        // The part must be exactly two words: a third one means it is not a nop as built here.
        if ((words >> verb >> tag) && !(words >> extra) && verb == "nop") {
            if (tag == SWAY_TAG_SHIFT_PRESSED) {
                return SwayActivationSignal::shift_pressed;
            }
            if (tag == SWAY_TAG_SHIFT_RELEASED) {
                return SwayActivationSignal::shift_released;
            }
            if (tag == SWAY_TAG_POINTER) {
                return SwayActivationSignal::pointer_with_shift;
            }
            if (tag == SWAY_TAG_SHORTCUT) {
                return SwayActivationSignal::shortcut;
            }
        }
        // Without this stop npos + 1 would wrap to 0 and the scan would start over without end.
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return SwayActivationSignal::none;
}

std::vector<SwayBinding> sway_tap_bindings() {
    // Press and release of the same key can stand side by side because --release makes them
    // different bindings, `shift_l+` and `--release shift_l+` as identities.
    std::vector<SwayBinding> bindings = {
        {"--no-repeat Shift_L", nop(SWAY_TAG_SHIFT_PRESSED)},
        {"--release Shift_L", nop(SWAY_TAG_SHIFT_RELEASED)},
    };
    // The tag comes first: sway reports a binding after running all of its commands, and the
    // replayed press must not wait behind the program.
    for (const char* button : {"button1", "button2", "button3", "button4", "button5", "button6",
                               "button7", "button8", "button9"}) {
        bindings.push_back({std::string("--whole-window Shift+") + button,
                            nop(SWAY_TAG_POINTER) + "; seat - cursor press " + button});
    }
    return bindings;
}

std::optional<SwayBinding> sway_shortcut_binding(std::string_view shortcut) {
    // The parse result serves only to reject text that is no shortcut; the names are read again
    // from the text itself below.
    const auto parsed = parse_shortcut_text(shortcut);
    if (!parsed) {
        return std::nullopt;
    }
    std::string keys;
    std::string_view rest = shortcut;
    while (!rest.empty()) {
        // Searching from index 1 keeps a part from being empty. `Ctrl+Alt+K` is read as `Ctrl`,
        // `Alt` and `K`, and ends as `Ctrl+Mod1+k`.
        const std::size_t plus = rest.find('+', 1);
        const std::string_view part = rest.substr(0, plus);
        const std::string name = lower(part);
        if (!keys.empty()) {
            keys += "+";
        }
        if (plus == std::string_view::npos) {
            // The key itself: sway takes keysym names; letters are small, F-keys and others keep
            // the form the settings page records.
            keys += part.size() == 1 ? name : std::string(part);
            break;
        }
        // sway takes Alt and Meta by their X11 modifier names, Mod1 and Mod4; a name not listed
        // here passes through as written.
        keys += name == "ctrl" || name == "control" ? "Ctrl"
                : name == "alt"                     ? "Mod1"
                : name == "shift"                   ? "Shift"
                : name == "meta" || name == "super" ? "Mod4"
                                                    : std::string(part);
        rest.remove_prefix(plus + 1);
    }
    return SwayBinding{keys, nop(SWAY_TAG_SHORTCUT)};
}

std::vector<SwayBinding> sway_bindings_taken_by(std::string_view config_text,
                                                const std::vector<SwayBinding>& wanted) {
    std::set<std::string> taken;
    std::size_t start = 0;
    while (start < config_text.size()) {
        std::size_t end = config_text.find('\n', start);
        if (end == std::string_view::npos) {
            end = config_text.size();
        }
        if (const auto keys = bindsym_keys(config_text.substr(start, end - start))) {
            taken.insert(binding_identity(*keys));
        }
        start = end + 1;
    }
    std::vector<SwayBinding> clashes;
    // A config line `bindsym shift_l exec foo` clashes with the wanted `--no-repeat Shift_L`, as
    // both reduce to `shift_l+`, but not with `--release Shift_L`. Clashes keep the order of
    // `wanted`, and an empty config gives none.
    for (const SwayBinding& binding : wanted) {
        if (taken.count(binding_identity(binding.keys)) != 0) {
            clashes.push_back(binding);
        }
    }
    return clashes;
}

} // namespace zentrivo::linux_desktop
