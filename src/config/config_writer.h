#pragma once
// The written forms of the settings record: the indented settings file and the compact JSON of
// events and command answers. Both list the members in the order of the fields.

#include <string>

#include <nlohmann/json.hpp>

#include "config/config.h"

namespace zentrivo {

// The settings file: "{", one line per member indented by two spaces, "}", no final newline.
// Fails when a float is not a finite number or a text is not valid UTF-8, since JSON has no form
// for either; nothing is written then.
Result<std::string> config_file_text(const Config& config);
// The same members on one line without spaces, e.g. {"enabled":true,...}.
Result<std::string> config_json_text(const Config& config);
// The record as a JSON value (for command answers).
nlohmann::ordered_json config_to_json(const Config& config);

} // namespace zentrivo
