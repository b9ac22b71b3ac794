#pragma once

#include <nlohmann/json.hpp>

#include "core/app_state.h"
#include "platform/sim/sim_world.h"

namespace zentrivo::sim {

// The answer to `{"state": {}}`: the program's runtime flags and everything of the world a test
// may want to check (pointer, button, clock, windows, registered shortcuts, Run values, tray,
// exit request).
nlohmann::json state_report(SimWorld& world, const AppState& flags);

} // namespace zentrivo::sim
