/*
 * Formats doubles with `std::to_chars`, after setting the non-finite ones apart.
 */
#include "config/json_number_text.h"

#include <charconv>
#include <cmath>

namespace zentrivo {

std::string json_float_text(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, converted.ptr);
    // 7.0 arrives as `7` and gains `.0`; `1e+21` has an `e` and must stay as it is.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace zentrivo
