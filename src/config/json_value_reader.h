#pragma once
// Reads one JSON value into a typed C++ value by the member rules of the settings file, which the
// command arguments share. A mismatch is described in words a developer of the pages can act on,
// e.g. "invalid type: floating point `1.5`, expected i32".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zentrivo {

// nullopt when the value was read; otherwise the description of the mismatch.
using ReadError = std::optional<std::string>;

// true or false.
ReadError read_json_value(const nlohmann::json& value, bool& out);
// Any JSON string.
ReadError read_json_value(const nlohmann::json& value, std::string& out);
// Any JSON number; an integer is taken as the same floating-point value.
ReadError read_json_value(const nlohmann::json& value, double& out);
// A whole number from 0 to 4294967295 written without fraction or exponent.
ReadError read_json_value(const nlohmann::json& value, std::uint32_t& out);
// A whole number from -2147483648 to 2147483647 written without fraction or exponent.
ReadError read_json_value(const nlohmann::json& value, std::int32_t& out);

// "invalid type: <what the value is>, expected <expected>"
std::string invalid_type(const nlohmann::json& value, std::string_view expected);
// "invalid value: <what the value is>, expected <expected>"
std::string invalid_value(const nlohmann::json& value, std::string_view expected);

} // namespace zentrivo
