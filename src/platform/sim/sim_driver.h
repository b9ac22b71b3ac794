#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app_handle.h"
#include "platform/sim/sim_application_host.h"
#include "platform/sim/sim_platform.h"

namespace zentrivo::sim {

// The JSON-lines driver of zentrivo-sim: reads one object per input line, makes the world or the
// program do it, and writes the effect lines the world recorded followed by exactly one answer
// line, flushing after every line. Once the program runs, this loop is its event loop.
//
// The program runs once per session. Before `start` and after the program has ended (a setup
// failure, an exit request, the exit events, the last window gone) the world stays readable and
// adjustable (`state`, `world`, `advance`), while every verb that needs the program is answered
// with `bad_line`.
class SimDriver {
public:
    SimDriver(SimPlatform& sim, std::istream& input, std::ostream& output);

    // Serves every line until the input ends. Answers the program's exit status, 0 when it did
    // not end by itself.
    int run();

private:
    using json = nlohmann::json;
    // Output lines keep their members in the order they were written, so a reply or an event
    // payload reads exactly as the program produced it.
    using output_json = nlohmann::ordered_json;
    // A verb's answer; empty when the verb has already answered (`start` answers from inside the
    // program's event loop).
    using Answer = std::optional<output_json>;

    void serve_line(std::string_view line);
    Answer dispatch(const json& line);
    void write(const output_json& line);
    void answer(const output_json& line);
    void serve_program(const Status& setup);
    void require_program();
    void require_hook();
    // The optional `at` of a key or mouse line; the clock moves there once the line is accepted.
    std::optional<std::int64_t> event_time(const json& line);
    void move_clock_to(std::optional<std::int64_t> at);

    Answer start(const json& line);
    json world(const json& line);
    output_json invoke(const json& line);
    json key(const json& line);
    json mouse(const json& line);
    json shortcut(const json& line);
    json tray(const json& line);
    json second_instance(const json& line);
    json close(const json& line);
    json exit(const json& line);
    json advance(const json& line);
    json state(const json& line);

    SimPlatform& sim_;
    std::istream& input_;
    std::ostream& output_;
    AppContext context_;
    SimApplicationHost host_;
    bool start_answered_ = false;
};

} // namespace zentrivo::sim
