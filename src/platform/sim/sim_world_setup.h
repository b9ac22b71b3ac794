#pragma once

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sim/sim_world.h"
#include "platform/status.h"

namespace zentrivo::sim {

struct WorldSetupRules {
    // The window definitions of the program, which `"windows"` may leave out.
    std::set<std::string, std::less<>> window_labels;
    // Window definitions are read when the program starts; later changes would mean nothing.
    bool program_started = false;
};

// Applies the members of a `{"world": {...}}` line. Either every member is valid and all are
// applied, or nothing changes and the error says what is wrong.
Status apply_world_setup(SimWorld& world, const nlohmann::json& setup,
                         const WorldSetupRules& rules);

// The operating-system operations that `"fail"` can make fail.
const std::set<std::string, std::less<>>& failable_operations();

} // namespace zentrivo::sim
