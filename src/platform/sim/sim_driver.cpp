/*
 * Reads JSON lines, turns each into a step of the simulated world or the program, and writes the
 * effects it caused followed by one answer. `run` serves lines until `start` enters
 * `run_application`; the host's event loop then calls `serve_program`, which reads on from the
 * same input until the program ends or the input does, and control unwinds back to `run`. Handlers
 * that act on the program check the line first, then act, then call `settle` so that posted work
 * is finished before the answer. A refused line throws `BadLine`, which `serve_line` turns into an
 * answer.
 */
#include "platform/sim/sim_driver.h"

#include <istream>
#include <ostream>
#include <string>

#include "app/run_application.h"
#include "app/window_definitions.h"
#include "platform/sim/sim_input_line.h"
#include "platform/sim/sim_state_report.h"
#include "platform/sim/sim_world_setup.h"

namespace zentrivo::sim {
namespace {

using nlohmann::json;

// Why a line is answered with `bad_line`; nothing has changed when it is thrown.
struct BadLine {
    // Goes word for word into the answer as the value of `bad_line`.
    std::string reason;
};

constexpr std::string_view verb_names[] = {"world", "start",           "invoke",  "key",
                                           "mouse", "shortcut",        "tray",    "close",
                                           "exit",  "second_instance", "advance", "state"};

// Members a line may hold besides its verb.
bool is_option_of(std::string_view verb, std::string_view member) {
    if (verb == "invoke") {
        return member == "args" || member == "window";
    }
    if (verb == "key") {
        return member == "vk" || member == "at";
    }
    if (verb == "mouse") {
        return member == "button" || member == "at";
    }
    return false;
}

// Finds the one verb of a line by trying every known name, so a line with both "key" and "mouse"
// is refused rather than served by whichever comes first.
std::string_view verb_of(const json& line) {
    std::string_view found;
    for (std::string_view name : verb_names) {
        if (!line.contains(name)) {
            continue;
        }
        if (!found.empty()) {
            throw BadLine{"a line holds one verb, not both \"" + std::string(found) + "\" and \"" +
                          std::string(name) + "\""};
        }
        found = name;
    }
    if (found.empty()) {
        throw BadLine{"no known verb (world, start, invoke, key, shortcut, tray, second_instance, "
                      "close, exit, advance, state)"};
    }
    // Stray members are refused, not ignored, so a misspelt option cannot change a script's
    // meaning unnoticed: "key" with "button" fails here.
    for (const auto& [key, value] : line.items()) {
        if (key != found && !is_option_of(found, key)) {
            throw BadLine{"\"" + std::string(found) + "\" takes no member \"" + key + "\""};
        }
    }
    return found;
}

void require_empty_object(const json& value, std::string_view verb) {
    if (!value.is_object() || !value.empty()) {
        throw BadLine{"\"" + std::string(verb) + "\" takes {}"};
    }
}

std::string text_member(const json& line, std::string_view key, std::string_view what) {
    const auto found = line.find(key);
    if (found == line.end() || !found->is_string()) {
        throw BadLine{"\"" + std::string(key) + "\" must be " + std::string(what)};
    }
    return found->get<std::string>();
}

std::int64_t integer_member(const json& value, std::string_view key, std::int64_t low,
                            std::int64_t high) {
    // Large unsigned values are compared as unsigned first, because 2^63 read as a signed number
    // would turn negative. `high` must therefore not be negative. A number written as 1.0 is a
    // floating-point value and is refused.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(high)) ||
        value.get<std::int64_t>() < low || value.get<std::int64_t>() > high) {
        throw BadLine{"\"" + std::string(key) + "\" must be an integer from " +
                      std::to_string(low) + " to " + std::to_string(high)};
    }
    return value.get<std::int64_t>();
}

// Virtual time can go far, but stays well inside what every clock of the program can hold.
constexpr std::int64_t latest_time_ms = std::int64_t{1} << 50;

} // namespace

// The host's event loop captures this object, so the driver must stay at its address for as long
// as the host lives.
SimDriver::SimDriver(SimPlatform& sim, std::istream& input, std::ostream& output)
    : sim_(sim), input_(input), output_(output), context_(sim.services()),
      host_(sim, [this](const Status& setup) { serve_program(setup); }) {}

// Serves the lines before the start and those after the program's end, when `state` still answers.
// Without a start, or when the input ends while the program runs, the status is 0.
int SimDriver::run() {
    std::string line;
    while (std::getline(input_, line)) {
        serve_line(line);
    }
    return host_.exit_status().value_or(0);
}

void SimDriver::serve_line(std::string_view line) {
    // `getline` strips only the line feed, so input with Windows line endings leaves a carriage
    // return here.
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    Answer result;
    // Caught for each line, so a refused line is answered and the session goes on with the next.
    try {
        Result<json> parsed = read_input_line(line);
        if (!parsed) {
            throw BadLine{parsed.error()};
        }
        result = dispatch(*parsed);
    } catch (const BadLine& bad) {
        result = json{{"bad_line", bad.reason}};
    }
    // Empty only for a `start` that `serve_program` has already answered.
    if (result) {
        answer(*result);
    }
}

SimDriver::Answer SimDriver::dispatch(const json& line) {
    const std::string_view verb = verb_of(line);
    if (verb == "start") {
        return start(line);
    }
    if (verb == "world") {
        return world(line);
    }
    if (verb == "invoke") {
        return invoke(line);
    }
    if (verb == "key") {
        return key(line);
    }
    if (verb == "mouse") {
        return mouse(line);
    }
    if (verb == "shortcut") {
        return shortcut(line);
    }
    if (verb == "tray") {
        return tray(line);
    }
    if (verb == "second_instance") {
        return second_instance(line);
    }
    if (verb == "close") {
        return close(line);
    }
    if (verb == "exit") {
        return exit(line);
    }
    if (verb == "advance") {
        return advance(line);
    }
    // `verb_of` returns known names only, so what is left is "state".
    return state(line);
}

void SimDriver::write(const output_json& line) {
    // Invalid UTF-8 in a text is replaced instead of making `dump` throw. The flush lets a script
    // that waits for this answer before sending its next line go on.
    output_ << line.dump(-1, ' ', false, output_json::error_handler_t::replace) << '\n'
            << std::flush;
}

void SimDriver::answer(const output_json& line) {
    // Effects come out before the answer, so a reader that has seen the answer has seen everything
    // the line caused.
    for (const output_json& effect : sim_.world.take_effect_lines()) {
        write(effect);
    }
    write(line);
}

void SimDriver::require_program() {
    if (!host_.started()) {
        throw BadLine{"the program is not running; send {\"start\": {}} first"};
    }
    // `started` stays true after the end, so the ended program needs a check of its own.
    if (host_.ended()) {
        throw BadLine{"the program has ended"};
    }
}

void SimDriver::serve_program(const Status& setup) {
    // Work posted by the setup runs first, so its effects precede the "started" answer. It may
    // even end the program; the loop below then reads nothing.
    host_.settle();
    start_answered_ = true;
    if (!setup) {
        answer({{"setup_failed", setup.error()}});
        return;
    }
    answer({{"started", true}});
    std::string line;
    // `running` is tested before `getline`, so the line after the one that ended the program is
    // not swallowed here but left for `run`.
    while (host_.running() && std::getline(input_, line)) {
        serve_line(line);
    }
}

SimDriver::Answer SimDriver::start(const json& line) {
    // `verb_of` has found this member. On a const object, indexing with an absent key is
    // undefined, so handlers index only after such a check.
    require_empty_object(line["start"], "start");
    if (host_.ended()) {
        throw BadLine{"the program has ended; it runs once per session"};
    }
    if (host_.started()) {
        throw BadLine{"the program is already running"};
    }
    // Cleared before the call and set by `serve_program`, it tells afterwards whether the event
    // loop was reached. The call below returns only when the program is over or the input has run
    // out.
    start_answered_ = false;
    (void)run_application(host_, context_);
    if (start_answered_) {
        return std::nullopt;
    }
    // The application could not even be built; the program has reported why on standard error.
    return json{{"setup_failed", build_failure_message(host_.build_error().value_or(""))}};
}

// Needs no running program: the world can be prepared before the start. The rules carry whether
// the program has started and which window labels exist.
json SimDriver::world(const json& line) {
    WorldSetupRules rules;
    rules.window_labels = {std::string(SETTINGS_WINDOW_LABEL), std::string(OVERLAY_WINDOW_LABEL)};
    rules.program_started = host_.started();
    if (Status applied = apply_world_setup(sim_.world, line["world"], rules); !applied) {
        throw BadLine{applied.error()};
    }
    return {{"ok", true}};
}

SimDriver::output_json SimDriver::invoke(const json& line) {
    const std::string command = text_member(line, "invoke", "a command name");
    const json args = line.value("args", json::object());
    if (!args.is_object()) {
        throw BadLine{"\"args\" must be an object"};
    }
    // A call that names no window comes from the overlay.
    const std::string window = line.contains("window")
                                   ? text_member(line, "window", "a window label")
                                   : std::string(OVERLAY_WINDOW_LABEL);
    require_program();
    if (!sim_.shell.has_window(window)) {
        throw BadLine{"no window is labelled \"" + window + "\", so no page there can call"};
    }
    const std::optional<CommandReply> reply = host_.callbacks().on_command(command, args, window);
    // Runs what the command posted, so those effects are written ahead of the reply. The command
    // may also have ended the program; its reply is still given.
    host_.settle();
    // No reply means the program does not know the command, which is reported apart from a command
    // that failed.
    if (!reply) {
        return {{"unhandled", command}};
    }
    return {{reply->ok ? "reply" : "error", reply->value}};
}

std::optional<std::int64_t> SimDriver::event_time(const json& line) {
    if (!line.contains("at")) {
        return std::nullopt;
    }
    return integer_member(line["at"], "at", 0, latest_time_ms);
}

// Comes before the clock moves, so a line refused for want of a hook leaves the time as it was.
void SimDriver::require_hook() {
    require_program();
    if (!sim_.keyboard.installed()) {
        throw BadLine{"no keyboard hook is installed"};
    }
}

// Without a time the event happens now. With the clock at 1000, "at" 900 is refused, 1000 is
// accepted and 1500 moves the clock forward.
void SimDriver::move_clock_to(std::optional<std::int64_t> at) {
    if (!at) {
        return;
    }
    {
        std::lock_guard lock(sim_.world.mutex);
        if (*at < sim_.world.now_ms) {
            throw BadLine{"\"at\" lies before the current time " +
                          std::to_string(sim_.world.now_ms)};
        }
    }
    // The hook's watch acts at its own moments on the way there.
    sim_.keyboard.watch_until(*at);
    // Taken anew because `watch_until` runs without the lock; the clock reaches its target only
    // after the watch has caught up.
    std::lock_guard lock(sim_.world.mutex);
    sim_.world.now_ms = *at;
}

json SimDriver::key(const json& line) {
    const std::string direction = text_member(line, "key", "\"down\" or \"up\"");
    if (direction != "down" && direction != "up") {
        throw BadLine{"\"key\" must be \"down\" or \"up\""};
    }
    if (!line.contains("vk")) {
        throw BadLine{"\"key\" needs \"vk\", the virtual-key code"};
    }
    // The range check makes the narrowing cast lossless.
    const auto virtual_key = static_cast<std::uint32_t>(integer_member(line["vk"], "vk", 1, 254));
    const std::optional<std::int64_t> at = event_time(line);
    require_hook();
    move_clock_to(at);
    const std::optional<KeyDecision> decision = sim_.keyboard.deliver(
        direction == "down" ? KeyMessage::press : KeyMessage::release, virtual_key);
    // Settles before looking at the decision, so work posted on the way is done even when the line
    // is then refused.
    host_.settle();
    // The hook was installed when checked above, yet it may take no event by now; no decision is
    // then answered as a refusal, not as "passed".
    if (!decision) {
        throw BadLine{"the keyboard hook stopped taking events"};
    }
    return {{"hook", *decision == KeyDecision::consume ? "consumed" : "passed"}};
}

json SimDriver::mouse(const json& line) {
    const std::string event = text_member(line, "mouse", "\"down\", \"up\" or \"wheel\"");
    if (event != "down" && event != "up" && event != "wheel") {
        throw BadLine{"\"mouse\" must be \"down\", \"up\" or \"wheel\""};
    }
    // Which button it was changes nothing the program does, but a script must still say it, so
    // that it reads as the physical event it stands for.
    if (event == "wheel") {
        if (line.contains("button")) {
            throw BadLine{"\"mouse\": \"wheel\" takes no \"button\""};
        }
    } else {
        if (!line.contains("button")) {
            throw BadLine{"\"mouse\": \"" + event + "\" needs \"button\""};
        }
        const std::string button = text_member(line, "button", "\"left\", \"right\" or \"middle\"");
        if (button != "left" && button != "right" && button != "middle") {
            throw BadLine{"\"button\" must be \"left\", \"right\" or \"middle\""};
        }
    }
    const std::optional<std::int64_t> at = event_time(line);
    require_hook();
    move_clock_to(at);
    // The event text was checked above, so the last branch can only be the wheel.
    const MouseMessage message = event == "down" ? MouseMessage::button_press
                                 : event == "up" ? MouseMessage::button_release
                                                 : MouseMessage::wheel_turn;
    const bool delivered = sim_.keyboard.deliver_mouse(message);
    host_.settle();
    if (!delivered) {
        throw BadLine{"the keyboard hook stopped taking events"};
    }
    return {{"ok", true}};
}

json SimDriver::shortcut(const json& line) {
    const std::string event = text_member(line, "shortcut", "\"pressed\" or \"released\"");
    if (event != "pressed" && event != "released") {
        throw BadLine{"\"shortcut\" must be \"pressed\" or \"released\""};
    }
    require_program();
    std::string registered;
    {
        std::lock_guard lock(sim_.world.mutex);
        // Also guards `back` below, which is undefined on an empty container.
        if (sim_.world.registered_shortcuts.empty()) {
            throw BadLine{"no shortcut is registered"};
        }
        // The latest registration is the one that fires. It is copied so that the handler runs
        // without the lock and may itself change the registrations.
        registered = sim_.world.registered_shortcuts.back();
    }
    if (host_.callbacks().on_shortcut) {
        host_.callbacks().on_shortcut(registered, event == "pressed" ? ShortcutState::pressed
                                                                     : ShortcutState::released);
    }
    host_.settle();
    return {{"ok", true}};
}

json SimDriver::tray(const json& line) {
    const std::string item = text_member(line, "tray", "a menu item id");
    require_program();
    if (!sim_.tray.pick(item)) {
        throw BadLine{"there is no tray icon"};
    }
    host_.settle();
    return {{"ok", true}};
}

json SimDriver::second_instance(const json& line) {
    require_empty_object(line["second_instance"], "second_instance");
    require_program();
    // A whole second process start, with a context of its own: it must find this copy, hand over
    // and end before it creates anything.
    SimApplicationHost second_copy(sim_, [](const Status&) {});
    (void)run_application(second_copy, sim_.services());
    // The handover only posts its notice to the main thread; this is where the running copy
    // receives it, before the answer is written.
    host_.settle();
    return {{"ok", true}};
}

json SimDriver::close(const json& line) {
    const std::string label = text_member(line, "close", "a window label");
    require_program();
    if (!sim_.shell.has_window(label)) {
        throw BadLine{"no window is labelled \"" + label + "\""};
    }
    sim_.shell.user_closes(label);
    // If that was the last window, the program ends here with status 0.
    host_.settle();
    return {{"ok", true}};
}

json SimDriver::exit(const json& line) {
    require_empty_object(line["exit"], "exit");
    require_program();
    host_.end_from_outside();
    // The program has already ended, so this only runs work still waiting for the main thread.
    host_.settle();
    return {{"ok", true}};
}

json SimDriver::advance(const json& line) {
    const std::int64_t duration = integer_member(line["advance"], "advance", 0, latest_time_ms);
    std::int64_t until = 0;
    {
        std::lock_guard lock(sim_.world.mutex);
        // Subtracting from the limit avoids an overflow in the sum, and `duration` never exceeds
        // the limit. With the clock 100 ms short of it, advancing by 200 is refused and by 100 is
        // accepted.
        if (sim_.world.now_ms > latest_time_ms - duration) {
            throw BadLine{"virtual time would pass " + std::to_string(latest_time_ms) + " ms"};
        }
        until = sim_.world.now_ms + duration;
    }
    // The watch acts up to the new time before the clock shows it, in the same order as in
    // `move_clock_to`.
    sim_.keyboard.watch_until(until);
    {
        std::lock_guard lock(sim_.world.mutex);
        sim_.world.now_ms = until;
    }
    host_.settle();
    return {{"ok", true}};
}

// Needs no running program, so the world can be inspected before the start and after the end.
json SimDriver::state(const json& line) {
    require_empty_object(line["state"], "state");
    return {{"state", state_report(sim_.world, context_.state)}};
}

} // namespace zentrivo::sim
