/*
 * Moves parsed JSON values into C++ variables, refusing a value of another kind rather than
 * converting it, except that a double also takes integers. Each reader tests the JSON type before
 * it calls `get` and assigns `out` only on success, so a failed read leaves the caller's variable
 * unchanged. The integer readers share `read_whole_number`, which separates a wrong kind
 * (`invalid_type`) from a number out of range (`invalid_value`). Both messages word the offending
 * value through `describe`.
 */
#include "config/json_value_reader.h"

#include <limits>

#include "config/json_number_text.h"

namespace zentrivo {
namespace {

std::string describe(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_unsigned:
        return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case nlohmann::json::value_t::number_integer:
        return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case nlohmann::json::value_t::number_float:
        return "floating point `" + json_float_text(value.get<double>()) + "`";
    case nlohmann::json::value_t::string:
        // The `replace` handler puts U+FFFD in place of invalid UTF-8; the default one would throw
        // while the error message is being built.
        return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array:
        return "sequence";
    case nlohmann::json::value_t::object:
        return "map";
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
        break;
    }
    return "unexpected value";
}

// Reads an integer written without fraction or exponent into [minimum, maximum].
template <class Integer>
ReadError read_whole_number(const nlohmann::json& value, Integer& out, std::string_view expected) {
    constexpr auto minimum = static_cast<std::int64_t>(std::numeric_limits<Integer>::min());
    constexpr auto maximum = static_cast<std::uint64_t>(std::numeric_limits<Integer>::max());
    // Has to be tested first, because `is_number_integer()` is true for unsigned values too. The
    // parser stores 5 as unsigned and -5 as signed, so they take different branches.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > maximum) {
            return invalid_value(value, expected);
        }
        out = static_cast<Integer>(number);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        // Only a positive number is cast to unsigned, since -1 would turn into
        // 18446744073709551615 and wrongly exceed the maximum. For `std::int32_t`, -1 passes both
        // tests; for `std::uint32_t` it fails against the minimum 0.
        if (number < minimum || (number > 0 && static_cast<std::uint64_t>(number) > maximum)) {
            return invalid_value(value, expected);
        }
        out = static_cast<Integer>(number);
        return std::nullopt;
    }
    // Floats end here as well, so `5.0` is a wrong type although its value is whole.
    return invalid_type(value, expected);
}

} // namespace

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const nlohmann::json& value, std::string_view expected) {
    return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

ReadError read_json_value(const nlohmann::json& value, bool& out) {
    if (!value.is_boolean()) {
        return invalid_type(value, "a boolean");
    }
    out = value.get<bool>();
    return std::nullopt;
}

ReadError read_json_value(const nlohmann::json& value, std::string& out) {
    if (!value.is_string()) {
        return invalid_type(value, "a string");
    }
    out = value.get<std::string>();
    return std::nullopt;
}

ReadError read_json_value(const nlohmann::json& value, double& out) {
    if (!value.is_number()) {
        return invalid_type(value, "f64");
    }
    out = value.get<double>();
    return std::nullopt;
}

ReadError read_json_value(const nlohmann::json& value, std::uint32_t& out) {
    return read_whole_number(value, out, "u32");
}

ReadError read_json_value(const nlohmann::json& value, std::int32_t& out) {
    return read_whole_number(value, out, "i32");
}

} // namespace zentrivo
