/*
 * Turns a settings record into JSON, as text or as a JSON value. Both text forms come from
 * `config_text`, which walks ZENTRIVO_CONFIG_FIELDS and lets each field's type pick a `value_text`
 * overload, while a `Layout` supplies the punctuation and white space around the results. The
 * first value without a JSON form ends the walk, and its failure replaces the whole text.
 * `config_to_json` takes a separate path that makes none of these checks.
 */
#include "config/config_writer.h"

#include <cmath>
#include <string_view>

#include "config/json_number_text.h"
#include "config/unicode_text.h"

namespace zentrivo {
namespace {

struct Layout {
    std::string_view open;
    std::string_view member_indent;
    std::string_view name_separator;
    std::string_view member_separator;
    std::string_view close;
};

// The line breaks belong to the opening, the separator and the closing, so the last member gets no
// comma and the text ends right at the brace.
constexpr Layout INDENTED{"{\n", "  ", ": ", ",\n", "\n}"};
constexpr Layout COMPACT{"{", "", ":", ",", "}"};

Result<std::string> value_text(std::string_view field, bool value) {
    (void)field;
    return std::string(value ? "true" : "false");
}

Result<std::string> value_text(std::string_view field, const std::string& value) {
    // Must come before `dump()`, whose default error handler throws on invalid UTF-8 instead of
    // answering a status.
    if (!is_valid_utf8(value)) {
        return failure("The setting " + std::string(field) + " is not valid UTF-8 text");
    }
    return nlohmann::json(value).dump();
}

Result<std::string> value_text(std::string_view field, double value) {
    // `json_float_text` answers a word such as `NaN` for these values, which suits the message but
    // would break the JSON.
    if (!std::isfinite(value)) {
        return failure("The setting " + std::string(field) + " is " + json_float_text(value) +
                       ", which JSON cannot represent");
    }
    return json_float_text(value);
}

Result<std::string> value_text(std::string_view field, std::uint32_t value) {
    (void)field;
    return std::to_string(value);
}

Result<std::string> value_text(std::string_view field, std::int32_t value) {
    (void)field;
    return std::to_string(value);
}

Result<std::string> config_text(const Config& config, const Layout& layout) {
    std::string text(layout.open);
    bool first = true;
// The inner braces give each expansion its own `value`, so the repeated name does not clash. The
// value is checked before its separator and name are appended, and `first` keeps a separator from
// preceding the first member.
#define ZENTRIVO_WRITE_CONFIG_MEMBER(type, field, ...)                                             \
    {                                                                                              \
        const Result<std::string> value = value_text(#field, config.field);                        \
        if (!value) {                                                                              \
            return value.status();                                                                 \
        }                                                                                          \
        if (!first) {                                                                              \
            text += layout.member_separator;                                                       \
        }                                                                                          \
        first = false;                                                                             \
        text += layout.member_indent;                                                              \
        text += "\"" #field "\"";                                                                  \
        text += layout.name_separator;                                                             \
        text += *value;                                                                            \
    }
    ZENTRIVO_CONFIG_FIELDS(ZENTRIVO_WRITE_CONFIG_MEMBER)
#undef ZENTRIVO_WRITE_CONFIG_MEMBER
    text += layout.close;
    return text;
}

} // namespace

Result<std::string> config_file_text(const Config& config) {
    return config_text(config, INDENTED);
}

Result<std::string> config_json_text(const Config& config) {
    return config_text(config, COMPACT);
}

nlohmann::ordered_json config_to_json(const Config& config) {
    // `ordered_json` keeps insertion order and thus the field order; plain `nlohmann::json` would
    // sort the members by name.
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
#define ZENTRIVO_CONFIG_MEMBER_TO_JSON(type, field, ...) value[#field] = config.field;
    ZENTRIVO_CONFIG_FIELDS(ZENTRIVO_CONFIG_MEMBER_TO_JSON)
#undef ZENTRIVO_CONFIG_MEMBER_TO_JSON
    return value;
}

} // namespace zentrivo
