#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/config.h"

namespace zentrivo {

// Reads the JSON arguments of one call in the order the command lists them. The first argument
// that cannot be read is remembered as the call's refusal text ("invalid args `key` for command
// `name`: ..."), and every later read answers nothing, so a command reads all its arguments and
// then checks `failed()` once.
class ArgumentReader {
public:
    ArgumentReader(std::string_view command, const nlohmann::json& args);

    // A JSON integer from -2147483648 to 2147483647, written without fraction or exponent.
    std::optional<std::int32_t> int32(std::string_view key);
    // A JSON string holding exactly one Unicode character.
    std::optional<std::string> character(std::string_view key);
    std::optional<std::string> text(std::string_view key);
    std::optional<bool> boolean(std::string_view key);
    // The settings record, by the member rules of the settings file.
    std::optional<Config> config(std::string_view key);

    bool failed() const { return refusal_.has_value(); }
    const std::string& refusal() const { return *refusal_; }

private:
    const nlohmann::json* find(std::string_view key);
    void refuse(std::string_view key, const std::string& message);

    std::string_view command_;
    const nlohmann::json& args_;
    std::optional<std::string> refusal_;
};

} // namespace zentrivo
