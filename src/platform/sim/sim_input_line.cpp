/*
 * Parses one input line while a parser callback watches member names, and turns bad syntax, a
 * repeated name or a value that is not an object into a failure text.
 */
#include "platform/sim/sim_input_line.h"

#include <set>
#include <string>
#include <vector>

namespace zentrivo::sim {

Result<nlohmann::json> read_input_line(std::string_view line) {
    using nlohmann::json;
    // One set of names per object still open, innermost last: {"a":{"a":1}} passes because each
    // "a" has its own set, while {"a":1,"a":2} fails.
    std::vector<std::set<std::string>> open_objects;
    std::optional<std::string> duplicate;
    const json::parser_callback_t check_members = [&](int, json::parse_event_t event,
                                                      json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
            open_objects.emplace_back();
            break;
        case json::parse_event_t::object_end:
            open_objects.pop_back();
            break;
        case json::parse_event_t::key:
            if (!open_objects.back().insert(parsed.get<std::string>()).second && !duplicate) {
                duplicate = parsed.get<std::string>();
            }
            break;
        default:
            break;
        }
        return true;
    };
    json value;
    try {
        value = json::parse(line, check_members);
    } catch (const json::parse_error& error) {
        return failure("not valid JSON (at byte " + std::to_string(error.byte) + ")");
    }
    // Checked only after parsing has succeeded, so a syntax error later in the line is reported
    // instead of the duplicate.
    if (duplicate) {
        return failure("the member \"" + *duplicate + "\" occurs twice");
    }
    if (!value.is_object()) {
        return failure("a line must hold one JSON object");
    }
    return value;
}

} // namespace zentrivo::sim
