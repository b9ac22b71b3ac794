#include "config/config_validation.h"

#include <optional>
#include <string_view>

#include "config/unicode_text.h"

namespace zentrivo {
namespace {

// The value rules named in the check column of ZENTRIVO_CONFIG_FIELDS.

struct NoRule {
    template <class T> bool operator()(const T&) const { return true; }
};
NoRule no_rule() {
    return {};
}

// Inclusive bounds. Every field value converts to double exactly, and a float that is not a
// number fails because no comparison with it holds.
struct Between {
    double minimum;
    double maximum;
    bool operator()(double value) const { return value >= minimum && value <= maximum; }
};
Between between(double minimum, double maximum) {
    return {minimum, maximum};
}

// Something is left once Unicode white space is trimmed from both ends.
struct NotBlank {
    bool operator()(const std::string& text) const {
        return !trim_unicode_white_space(text).empty();
    }
};
NotBlank not_blank() {
    return {};
}

// "#RRGGBB": exactly seven bytes, "#" and six ASCII hexadecimal digits.
struct HexColor {
    bool operator()(const std::string& text) const {
        if (text.size() != 7 || text[0] != '#') {
            return false;
        }
        for (std::size_t i = 1; i < text.size(); ++i) {
            const char c = text[i];
            const bool hex =
                (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex) {
                return false;
            }
        }
        return true;
    }
};
HexColor hex_color() {
    return {};
}

struct BrokenRule {
    int rank;
    std::string_view message;
};

} // namespace

Status validate_config(const Config& config) {
    std::optional<BrokenRule> first_broken;
#define ZENTRIVO_CHECK_CONFIG_FIELD(type, field, default_value, check_rank, check, check_message)  \
    if (!(check)(config.field) && (!first_broken || (check_rank) < first_broken->rank)) {          \
        first_broken = BrokenRule{check_rank, check_message};                                      \
    }
    ZENTRIVO_CONFIG_FIELDS(ZENTRIVO_CHECK_CONFIG_FIELD)
#undef ZENTRIVO_CHECK_CONFIG_FIELD
    if (first_broken) {
        return failure(std::string(first_broken->message));
    }
    return success();
}

} // namespace zentrivo
