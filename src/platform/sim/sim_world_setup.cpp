/*
 * Changes the simulated world from a JSON object in two phases. First `stage` checks the members
 * and collects their values in a StagedSetup, where the first bad value throws a SetupError. Only
 * when the whole object has been read does `apply` copy the staged values into the world, under
 * its mutex. A faulty line therefore changes nothing, and apply_world_setup hands the error text
 * back as a failed Status.
 */
#include "platform/sim/sim_world_setup.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/common/key_places.h"

namespace zentrivo::sim {
namespace {

using nlohmann::json;

// Everything one set-up line changes, read and checked before the world is touched.
struct StagedSetup {
    // The monitors travel with the index of the primary one, so the index always belongs to this
    // list. An empty outer optional, here and below, means the line did not mention the member and
    // the world keeps its value.
    std::optional<std::pair<std::vector<Monitor>, std::optional<std::size_t>>> monitors;
    // Two levels, for three cases: outer empty leaves the override alone, outer set with an empty
    // inner removes it, and both set replaces it.
    std::optional<std::optional<VirtualDesktop>> virtual_desktop;
    std::optional<PointF> pointer;
    // Needs no outer optional, since each entry is a change of its own: a code sets the failure,
    // an empty value removes it, and operations not listed stay as they are.
    std::map<std::string, std::optional<std::uint32_t>> failures;
    std::optional<std::vector<std::string>> shortcuts_taken;
    std::map<std::string, bool> windows;
    std::optional<std::map<std::string, std::string>> run_values;
    std::optional<bool> hook_silent;
    std::optional<bool> hook_removed;
    std::optional<KeyLabels> key_labels;
};

// Thrown by the readers below and caught in `apply_world_setup`, so each reader stays a few lines.
struct SetupError {
    explicit SetupError(std::string reason) : text(std::move(reason)) {}
    std::string text;
};

// Reads an integer within `low` and `high`, both included. The final cast loses nothing as long as
// the caller's range fits `Integer`, and the unsigned comparison relies on `high` not being
// negative.
template <class Integer>
Integer integer_member(const json& value, std::string_view what, std::int64_t low,
                       std::int64_t high) {
    // A number written with a fraction, even 2.0, is refused. The unsigned test catches values too
    // large for a signed 64-bit read: 18446744073709551615 would read as -1 and pass a range that
    // allows negatives.
    if (!value.is_number_integer() || value.get<std::int64_t>() < low ||
        value.get<std::int64_t>() > high ||
        (value.is_number_unsigned() &&
         value.get<std::uint64_t>() > static_cast<std::uint64_t>(high))) {
        throw SetupError(std::string(what) + " must be an integer from " + std::to_string(low) +
                         " to " + std::to_string(high));
    }
    return static_cast<Integer>(value.get<std::int64_t>());
}

std::int32_t int32_member(const json& value, std::string_view what) {
    return integer_member<std::int32_t>(value, what, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max());
}

// Returns a reference into the set-up object, so the result must not outlive it. A member that is
// present but null gets through here and is left for the type check of the caller.
const json& required(const json& object, std::string_view key, std::string_view what) {
    const auto found = object.find(key);
    if (found == object.end()) {
        throw SetupError(std::string(what) + " needs \"" + std::string(key) + "\"");
    }
    return *found;
}

// Refuses unknown names, so a misspelt optional member is reported rather than silently ignored.
void only_members(const json& object, std::initializer_list<std::string_view> allowed,
                  std::string_view what) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (std::string_view name : allowed) {
            known = known || key == name;
        }
        if (!known) {
            throw SetupError(std::string(what) + " has no member \"" + key + "\"");
        }
    }
}

Monitor read_monitor(const json& entry, std::size_t index) {
    // Messages and device names count from 1, so index 0 is "monitor 1" and DISPLAY1.
    const std::string what = "monitor " + std::to_string(index + 1);
    if (!entry.is_object()) {
        throw SetupError(what + " must be an object");
    }
    // "primary" is let through here but read by stage_monitors, which has to compare it across the
    // whole list.
    only_members(entry, {"x", "y", "width", "height", "primary"}, what);
    Monitor monitor;
    monitor.name = "\\\\.\\DISPLAY" + std::to_string(index + 1);
    monitor.position = {int32_member(required(entry, "x", what), what + " x"),
                        int32_member(required(entry, "y", what), what + " y")};
    // The fields are unsigned, yet the upper limit is the signed 32-bit maximum. Zero is refused,
    // so a monitor always has an area.
    monitor.size = {integer_member<std::uint32_t>(required(entry, "width", what), what + " width",
                                                  1, std::numeric_limits<std::int32_t>::max()),
                    integer_member<std::uint32_t>(required(entry, "height", what), what + " height",
                                                  1, std::numeric_limits<std::int32_t>::max())};
    // The work area covers the whole monitor, unlike the default monitor's, which is shorter than
    // its screen.
    monitor.work_area_position = monitor.position;
    monitor.work_area_size = monitor.size;
    return monitor;
}

// Replaces the whole layout. An empty array is accepted and gives a world without monitors, and a
// list in which none is marked leaves the primary unset.
void stage_monitors(const json& value, StagedSetup& staged) {
    if (!value.is_array()) {
        throw SetupError("\"monitors\" must be an array of monitors");
    }
    std::vector<Monitor> monitors;
    std::optional<std::size_t> primary;
    for (std::size_t index = 0; index < value.size(); ++index) {
        monitors.push_back(read_monitor(value[index], index));
        const auto flag = value[index].find("primary");
        // Only a JSON false counts as unmarked. A 0 or a null is not equal to it, so it goes on to
        // the type check below and is refused.
        if (flag == value[index].end() || *flag == false) {
            continue;
        }
        if (!flag->is_boolean()) {
            throw SetupError("\"primary\" must be true or false");
        }
        if (primary) {
            throw SetupError("only one monitor can be primary");
        }
        primary = index;
    }
    staged.monitors.emplace(std::move(monitors), primary);
}

void stage_virtual_desktop(const json& value, StagedSetup& staged) {
    if (value.is_null()) {
        // `emplace` fills the outer optional with an empty inner one. Assigning nullopt would
        // empty the outer one instead, and the request to remove the override would be lost.
        staged.virtual_desktop.emplace(std::nullopt);
        return;
    }
    if (!value.is_array() || value.size() != 4) {
        throw SetupError("\"virtual_desktop\" must be [left, top, width, height] or null");
    }
    // Width and height may be 0 here, unlike a monitor's, but not negative; left and top may be
    // negative.
    staged.virtual_desktop.emplace(
        VirtualDesktop{int32_member(value[0], "the virtual desktop's left"),
                       int32_member(value[1], "the virtual desktop's top"),
                       integer_member<std::int32_t>(value[2], "the virtual desktop's width", 0,
                                                    std::numeric_limits<std::int32_t>::max()),
                       integer_member<std::int32_t>(value[3], "the virtual desktop's height", 0,
                                                    std::numeric_limits<std::int32_t>::max())});
}

void stage_pointer(const json& value, StagedSetup& staged) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        throw SetupError("\"pointer\" must be [x, y]");
    }
    // Coordinates are read as doubles, so a fraction as in [10.5, 20] is kept.
    staged.pointer = PointF{value[0].get<double>(), value[1].get<double>()};
}

void stage_failures(const json& value, StagedSetup& staged) {
    if (!value.is_object()) {
        throw SetupError("\"fail\" must be an object of operations");
    }
    for (const auto& [operation, code] : value.items()) {
        // Checked against the known names, because a failure stored under a misspelt name would
        // never be looked up and the mistake would go unnoticed.
        if (!failable_operations().contains(operation)) {
            throw SetupError("\"" + operation + "\" is not an operation that can fail");
        }
        // {"emit": 5, "set_focus": null} makes "emit" fail with code 5 and lets "set_focus" work
        // again. A code of 0 is refused, so null is the way to clear a failure.
        if (code.is_null()) {
            staged.failures[operation] = std::nullopt;
        } else {
            staged.failures[operation] =
                integer_member<std::uint32_t>(code, "the error code of \"" + operation + "\"", 1,
                                              std::numeric_limits<std::uint32_t>::max());
        }
    }
}

void stage_shortcuts_taken(const json& value, StagedSetup& staged) {
    if (!value.is_array()) {
        throw SetupError("\"shortcuts_taken\" must be an array of texts");
    }
    std::vector<std::string> taken;
    for (const json& text : value) {
        if (!text.is_string()) {
            throw SetupError("\"shortcuts_taken\" must be an array of texts");
        }
        taken.push_back(text.get<std::string>());
    }
    // The new list takes the place of the old one, so an empty array frees all the shortcuts.
    staged.shortcuts_taken = std::move(taken);
}

void stage_windows(const json& value, const WorldSetupRules& rules, StagedSetup& staged) {
    // Comes before the other checks, so once the program has started even an empty object is
    // refused.
    if (rules.program_started) {
        throw SetupError("the window definitions are read at start; set \"windows\" before it");
    }
    if (!value.is_object()) {
        throw SetupError("\"windows\" must be an object of labels");
    }
    for (const auto& [label, created] : value.items()) {
        if (!rules.window_labels.contains(label)) {
            throw SetupError("no window definition has the label \"" + label + "\"");
        }
        if (!created.is_boolean()) {
            throw SetupError("\"windows\" takes true or false for each label");
        }
        // True means the window is to be created. The world stores the opposite, a set of labels
        // left out, and `apply` does the inversion.
        staged.windows[label] = created.get<bool>();
    }
}

void stage_run_values(const json& value, StagedSetup& staged) {
    if (!value.is_object()) {
        throw SetupError("\"run_values\" must be an object of texts");
    }
    std::map<std::string, std::string> values;
    for (const auto& [name, data] : value.items()) {
        if (!data.is_string()) {
            throw SetupError("\"run_values\" must be an object of texts");
        }
        values[name] = data.get<std::string>();
    }
    // Replaces all the values rather than merging: a name missing from the object is gone from the
    // world afterwards.
    staged.run_values = std::move(values);
}

// The labels as one text of thirty characters, one for each key in the order of the target
// alphabet; null puts back a US layout's.
void stage_key_labels(const json& value, StagedSetup& staged) {
    if (value.is_null()) {
        staged.key_labels = us_key_labels();
        return;
    }
    constexpr std::string_view rule = "\"key_labels\" must be a text of 30 characters or null";
    if (!value.is_string()) {
        throw SetupError(std::string(rule));
    }
    const std::string text = value.get<std::string>();
    KeyLabels labels;
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The first byte of a UTF-8 character tells its length: below 0x80 is one byte, 0xC3
        // starts two, 0xE2 three and 0xF0 four. Characters are counted as code points, so a letter
        // followed by a separate combining accent takes up two labels.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The count is tested before the write below, so a 31st character is refused rather than
        // stored past the end. The other tests refuse a character cut off by the end of the text
        // and control characters.
        if (count == labels.size() || at + length > text.size() ||
            static_cast<unsigned char>(text[at]) < 0x20) {
            throw SetupError(std::string(rule));
        }
        labels[count++] = text.substr(at, length);
        at += length;
    }
    // Reached when the text ran out; fewer than thirty characters would leave keys without a
    // label.
    if (count != labels.size()) {
        throw SetupError(std::string(rule));
    }
    staged.key_labels = std::move(labels);
}

// Takes no world, so it cannot change one. An empty object stages nothing and still succeeds.
StagedSetup stage(const json& setup, const WorldSetupRules& rules) {
    if (!setup.is_object()) {
        throw SetupError("\"world\" takes an object");
    }
    StagedSetup staged;
    for (const auto& [key, value] : setup.items()) {
        if (key == "monitors") {
            stage_monitors(value, staged);
        } else if (key == "virtual_desktop") {
            stage_virtual_desktop(value, staged);
        } else if (key == "pointer") {
            stage_pointer(value, staged);
        } else if (key == "fail") {
            stage_failures(value, staged);
        } else if (key == "shortcuts_taken") {
            stage_shortcuts_taken(value, staged);
        } else if (key == "windows") {
            stage_windows(value, rules, staged);
        } else if (key == "run_values") {
            stage_run_values(value, staged);
        } else if (key == "hook_silent") {
            if (!value.is_boolean()) {
                throw SetupError("\"hook_silent\" must be true or false");
            }
            staged.hook_silent = value.get<bool>();
        } else if (key == "hook_removed") {
            if (!value.is_boolean()) {
                throw SetupError("\"hook_removed\" must be true or false");
            }
            staged.hook_removed = value.get<bool>();
        } else if (key == "key_labels") {
            stage_key_labels(value, staged);
        } else {
            throw SetupError("the world has no member \"" + key + "\"");
        }
    }
    return staged;
}

// Dividing by 2.0 keeps halves: a monitor at x 0 that is 1921 wide has its centre at 960.5.
PointF centre_of(const Monitor& monitor) {
    return {monitor.position.x + monitor.size.width / 2.0,
            monitor.position.y + monitor.size.height / 2.0};
}

// Holds the mutex from the first change to the last, so a thread that also locks it sees the world
// either before or after the line, not in between. Takes the staged values by value to move the
// lists out of them.
void apply(SimWorld& world, StagedSetup staged) {
    std::lock_guard lock(world.mutex);
    if (staged.monitors) {
        world.monitors = std::move(staged.monitors->first);
        world.primary = staged.monitors->second;
        // A new monitor layout without a pointer position puts the pointer where it is by
        // default: the centre of the primary monitor.
        if (!staged.pointer && world.primary) {
            // Needs the new monitors and primary index to be in place already. Without a primary
            // monitor the pointer stays where it was.
            world.pointer = centre_of(world.monitors[*world.primary]);
        }
    }
    if (staged.virtual_desktop) {
        // Copies the inner optional, so an empty one removes the override and
        // SimWorld::virtual_desktop goes back to computing the bounds from the monitors.
        world.virtual_desktop_override = *staged.virtual_desktop;
    }
    if (staged.pointer) {
        world.pointer = *staged.pointer;
    }
    for (const auto& [operation, code] : staged.failures) {
        if (code) {
            world.failures[operation] = *code;
        } else {
            world.failures.erase(operation);
        }
    }
    if (staged.shortcuts_taken) {
        world.shortcuts_taken = std::move(*staged.shortcuts_taken);
    }
    // Only the labels named in the line change; erasing one that was not left out, or inserting
    // one that already was, has no effect.
    for (const auto& [label, created] : staged.windows) {
        if (created) {
            world.windows_left_out.erase(label);
        } else {
            world.windows_left_out.insert(label);
        }
    }
    if (staged.run_values) {
        world.run_values = std::move(*staged.run_values);
    }
    if (staged.hook_silent) {
        world.hook_silent = *staged.hook_silent;
    }
    if (staged.hook_removed) {
        world.hook_removed = *staged.hook_removed;
    }
    if (staged.key_labels) {
        world.key_labels = std::move(*staged.key_labels);
    }
}

} // namespace

Status apply_world_setup(SimWorld& world, const json& setup, const WorldSetupRules& rules) {
    try {
        // `stage` has to finish before `apply` is entered, so a SetupError always arrives with the
        // world unchanged. Exceptions of other types are not caught here and reach the caller.
        apply(world, stage(setup, rules));
    } catch (const SetupError& error) {
        return failure(error.text);
    }
    return success();
}

// The names that "fail" accepts. An operation that asks SimWorld::failing under another name
// cannot be made to fail through a set-up line, so a new one has to be added here too. The set is
// built on the first call and shared by later ones.
const std::set<std::string, std::less<>>& failable_operations() {
    static const std::set<std::string, std::less<>> operations = {
        "send_input",
        "hook_install",
        "hook_thread_start",
        "run_key_open",
        "run_key_set",
        "run_key_delete",
        "exe_path",
        "known_folder",
        "create_config_dir",
        "write_config",
        "register_shortcut",
        "unregister_shortcuts",
        "emit",
        "window_show",
        "window_hide",
        "window_position",
        "window_size",
        "set_focus",
        "tray_create",
    };
    return operations;
}

} // namespace zentrivo::sim
