// Any bytes as one page call: the first byte picks a command of the table (or, past the table,
// takes the rest of the input as the name), the second byte picks which operations of the sim
// fail, and the rest is the JSON argument object. Each known call is answered exactly once, with
// null or a value on success and a text on failure, and a refused argument does nothing.
//
// No command of the table blocks on the sim: its waits are recorded in virtual time, so every
// command takes part.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app_handle.h"
#include "app/commands/command_handler.h"
#include "app/commands/command_table.h"
#include "platform/sim/sim_platform.h"

namespace {

using zentrivo::AppContext;
using zentrivo::AppHandle;

constexpr const char* INJECTABLE_FAILURES[] = {
    "unregister_shortcuts", "register_shortcut", "run_key_open",      "run_key_set",
    "run_key_delete",       "known_folder",      "create_config_dir", "write_config",
};

std::filesystem::path temporary_folder() {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zentrivo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    return pattern;
}

struct Harness {
    Harness() : folder(temporary_folder()), sim(folder), context(sim.services()), app(context) {}
    ~Harness() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    zentrivo::sim::SimPlatform sim;
    AppContext context;
    AppHandle app;
};

Harness& harness() {
    static Harness instance;
    return instance;
}

[[noreturn]] void fail(const char* what, std::string_view command) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(command.size()), command.data());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    Harness& h = harness();
    const auto table = zentrivo::command_table();
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const bool named_by_input = data[0] >= table.size();
    const std::string_view command = named_by_input ? rest : table[data[0]].name;

    h.sim.world.failures.clear();
    for (std::size_t i = 0; i < std::size(INJECTABLE_FAILURES); ++i) {
        if ((data[1] >> i) & 1u) {
            h.sim.world.failures[INJECTABLE_FAILURES[i]] = 5;
        }
    }
    h.sim.world.take_effects();

    const nlohmann::json args = nlohmann::json::parse(rest, nullptr, false);
    const std::optional<zentrivo::CommandReply> reply =
        zentrivo::handle_command(h.app, command, args.is_discarded() ? nullptr : args, "settings");

    bool known = false;
    for (const zentrivo::CommandEntry& entry : table) {
        known = known || entry.name == command;
    }
    if (reply.has_value() != known) {
        fail("a command was handled or refused against the table", command);
    }
    if (!reply) {
        return 0;
    }
    if (!reply->ok) {
        if (!reply->value.is_string() || reply->value.get<std::string>().empty()) {
            fail("a refusal carries no text", command);
        }
        if (reply->value.get<std::string>().starts_with("invalid args `") &&
            !h.sim.world.take_effects().empty()) {
            fail("a call with unreadable arguments did something", command);
        }
    }
    if (command == "get_config" && !reply->ok) {
        fail("get_config failed", command);
    }
    h.sim.world.run_main_tasks();
    return 0;
}
