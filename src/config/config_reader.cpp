#include "config/config_reader.h"

#include <set>
#include <string>

#include "config/unicode_text.h"

namespace zentrivo {
namespace {

struct MemberRead {
    bool known = false;
    ReadError error;
};

// Stores `value` into the field called `name`, if there is one.
MemberRead read_config_member(Config& config, std::string_view name, const nlohmann::json& value) {
#define ZENTRIVO_READ_CONFIG_MEMBER(type, field, ...)                                              \
    if (name == #field) {                                                                          \
        return {true, read_json_value(value, config.field)};                                       \
    }
    ZENTRIVO_CONFIG_FIELDS(ZENTRIVO_READ_CONFIG_MEMBER)
#undef ZENTRIVO_READ_CONFIG_MEMBER
    return {};
}

// Walks the events of the parser over a settings file and fills the record from the members of
// the top-level object. The parser itself checks that the text is well-formed JSON; this adds the
// rules JSON leaves open: the top level must be an object, its member names must be unique, and
// each field's member must have the field's type. Values nested deeper (inside members that are
// skipped) only need to be well-formed.
class ConfigFileEvents final : public nlohmann::json_sax<nlohmann::json> {
public:
    Config config = default_config();

    bool null() override { return member_value(nlohmann::json(nullptr)); }
    bool boolean(bool value) override { return member_value(nlohmann::json(value)); }
    bool number_integer(number_integer_t value) override {
        return member_value(nlohmann::json(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return member_value(nlohmann::json(value));
    }
    bool number_float(number_float_t value, const string_t&) override {
        return member_value(nlohmann::json(value));
    }
    bool string(string_t& value) override { return member_value(nlohmann::json(value)); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return open_nested(nlohmann::json::object());
    }
    bool key(string_t& name) override {
        if (depth_ == 1) {
            if (!seen_.insert(name).second) {
                return false;
            }
            member_ = name;
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) {
            return false;
        }
        return open_nested(nlohmann::json::array());
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool member_value(const nlohmann::json& value) {
        if (depth_ == 0) {
            return false;
        }
        if (depth_ > 1) {
            return true;
        }
        return !read_config_member(config, member_, value).error.has_value();
    }

    // An object or array as a member's value is only acceptable for a member that is skipped.
    bool open_nested(const nlohmann::json& empty_of_its_kind) {
        if (depth_ == 1 && !member_value(empty_of_its_kind)) {
            return false;
        }
        ++depth_;
        return true;
    }

    std::size_t depth_ = 0;
    std::string member_;
    std::set<std::string, std::less<>> seen_;
};

bool starts_with_byte_order_mark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF");
}

} // namespace

std::optional<Config> parse_config_file_text(std::string_view text) {
    // The JSON parser would quietly skip a byte-order mark; the file format does not allow one.
    if (starts_with_byte_order_mark(text) || !is_valid_utf8(text)) {
        return std::nullopt;
    }
    ConfigFileEvents events;
    try {
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &events)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return events.config;
}

Result<Config> config_from_json(const nlohmann::json& value) {
    if (!value.is_object()) {
        return failure(invalid_type(value, "struct Config"));
    }
    Config config = default_config();
#define ZENTRIVO_READ_CONFIG_ARGUMENT(type, field, ...)                                            \
    if (const auto found = value.find(#field); found != value.end()) {                             \
        if (ReadError error = read_json_value(*found, config.field)) {                             \
            return failure(*error + " in member `" #field "` of struct Config");                   \
        }                                                                                          \
    }
    ZENTRIVO_CONFIG_FIELDS(ZENTRIVO_READ_CONFIG_ARGUMENT)
#undef ZENTRIVO_READ_CONFIG_ARGUMENT
    return config;
}

} // namespace zentrivo
