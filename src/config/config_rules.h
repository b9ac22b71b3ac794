#pragma once
// The value rules named in the check column of ZENTRIVO_CONFIG_FIELDS, and each field's rule by
// the field's name (`setting_rules::text_size`): the save checks apply them, and whoever draws a
// setting the user may have written into the file by hand can learn its bounds from them.

#include <algorithm>
#include <string>

#include "config/config_fields.h"
#include "config/unicode_text.h"

namespace zentrivo {
namespace config_rules {

struct NoRule {
    template <class T> constexpr bool operator()(const T&) const { return true; }
};

// Inclusive bounds. Every field value converts to double exactly, and a float that is not a
// number fails because no comparison with it holds.
struct Between {
    double minimum;
    double maximum;
    constexpr bool operator()(double value) const { return value >= minimum && value <= maximum; }
    // The nearest value the rule accepts.
    constexpr double nearest(double value) const { return std::clamp(value, minimum, maximum); }
};

// Something is left once Unicode white space is trimmed from both ends.
struct NotBlank {
    bool operator()(const std::string& text) const {
        return !trim_unicode_white_space(text).empty();
    }
};

// "#RRGGBB": exactly seven bytes, "#" and six ASCII hexadecimal digits.
struct HexColor {
    constexpr bool operator()(const std::string& text) const {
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

constexpr NoRule no_rule() {
    return {};
}
constexpr Between between(double minimum, double maximum) {
    return {minimum, maximum};
}
constexpr NotBlank not_blank() {
    return {};
}
constexpr HexColor hex_color() {
    return {};
}

} // namespace config_rules

// The rule of each settings field, named after the field.
namespace setting_rules {
using namespace config_rules;
#define ZENTRIVO_SETTING_RULE(type, field, default_value, check_rank, check, check_message)        \
    inline constexpr auto field = check;
ZENTRIVO_CONFIG_FIELDS(ZENTRIVO_SETTING_RULE)
#undef ZENTRIVO_SETTING_RULE
} // namespace setting_rules

} // namespace zentrivo
