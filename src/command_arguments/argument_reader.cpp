/*
 * Turns the JSON arguments of a command into typed values and keeps the first failure as text.
 * Each typed read first checks for an earlier failure, then looks up its key, then converts the
 * value; a problem at either of the last two steps is recorded through the same function. Callers
 * read in declared order and look at the failure state at the end.
 */
#include "command_arguments/argument_reader.h"

#include "config/config_reader.h"
#include "config/json_value_reader.h"
#include "config/unicode_text.h"

namespace zentrivo {
namespace {

// Reads one argument of a plain kind, remembering the first failure in `reader`.
template <class T, class Find, class Refuse>
std::optional<T> read_plain(std::string_view key, bool already_failed, Find find, Refuse refuse) {
    // Skips even the lookup, so nothing after the first failure is examined.
    if (already_failed) {
        return std::nullopt;
    }
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    T out{};
    if (ReadError error = read_json_value(*value, out)) {
        refuse(key, *error);
        return std::nullopt;
    }
    return out;
}

} // namespace

// Both the name and the arguments are kept without copying, so they must outlive the reader.
ArgumentReader::ArgumentReader(std::string_view command, const nlohmann::json& args)
    : command_(command), args_(args) {}

const nlohmann::json* ArgumentReader::find(std::string_view key) {
    if (args_.is_object()) {
        if (const auto found = args_.find(key); found != args_.end()) {
            return &*found;
        }
    }
    // Arguments that are not an object end here too, as a missing key. For key `k` of command `c`
    // the refusal becomes "invalid args `k` for command `c`: command c missing required key k". A
    // key present with a null value is found and left to the type check.
    refuse(key, "command " + std::string(command_) + " missing required key " + std::string(key));
    return nullptr;
}

void ArgumentReader::refuse(std::string_view key, const std::string& message) {
    // Keeps the first message; a later one would hide the argument that really stopped the read.
    if (!refusal_) {
        refusal_ = "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
                   "`: " + message;
    }
}

std::optional<std::int32_t> ArgumentReader::int32(std::string_view key) {
    return read_plain<std::int32_t>(
        key, failed(), [this](std::string_view k) { return find(k); },
        [this](std::string_view k, const std::string& m) { refuse(k, m); });
}

std::optional<std::string> ArgumentReader::text(std::string_view key) {
    return read_plain<std::string>(
        key, failed(), [this](std::string_view k) { return find(k); },
        [this](std::string_view k, const std::string& m) { refuse(k, m); });
}

std::optional<bool> ArgumentReader::boolean(std::string_view key) {
    return read_plain<bool>(
        key, failed(), [this](std::string_view k) { return find(k); },
        [this](std::string_view k, const std::string& m) { refuse(k, m); });
}

std::optional<std::string> ArgumentReader::character(std::string_view key) {
    if (failed()) {
        return std::nullopt;
    }
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        refuse(key, invalid_type(*value, "a character"));
        return std::nullopt;
    }
    std::string text = value->get<std::string>();
    // Counts code points, not bytes: "é" stored as one code point in two bytes passes, while ""
    // (0) and "ab" (2) are refused. Comparing with an optional also refuses a text for which no
    // count is given.
    if (count_code_points(text) != std::optional<std::size_t>(1)) {
        refuse(key, invalid_value(*value, "a character"));
        return std::nullopt;
    }
    return text;
}

std::optional<Config> ArgumentReader::config(std::string_view key) {
    if (failed()) {
        return std::nullopt;
    }
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Members left out keep their defaults and a wrongly typed one is refused by name; value
    // ranges are not checked here.
    Result<Config> config = config_from_json(*value);
    if (!config) {
        refuse(key, config.error());
        return std::nullopt;
    }
    return std::move(config).value();
}

} // namespace zentrivo
