#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/status.h"

namespace zentrivo::sim {

// Reads one line of the driver's input: one JSON object, with no member named twice at any depth
// (the standard reader would silently keep the last one, hiding a typo in a script). Fails with
// the reason a `bad_line` answer gives.
Result<nlohmann::json> read_input_line(std::string_view line);

} // namespace zentrivo::sim
