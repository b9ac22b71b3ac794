#pragma once
// The reading rules of the settings record, shared by the settings file and the `config`
// argument of `save_config`.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "config/json_value_reader.h"

namespace zentrivo {

// The record held by the text of a settings file, or nullopt when the text is malformed: not
// valid UTF-8, a byte-order mark, anything but whitespace around one JSON object, a member that
// occurs twice, a member of a field with a value of the wrong type. Absent members take their
// defaults one by one; members with other names are skipped.
std::optional<Config> parse_config_file_text(std::string_view text);

// The record held by an already parsed JSON value, by the same member rules. A mismatch is
// described for the page's developer; the record itself is called "struct Config".
Result<Config> config_from_json(const nlohmann::json& value);

} // namespace zentrivo
