#pragma once

#include <string>

namespace zentrivo {

// The shortest decimal text that reads back to the same double, with ".0" added to whole
// numbers so that the value stays visibly a float ("7.0", "0.55", "1e+21"). Not-a-number and the
// infinities have no JSON form; they come out as "NaN", "inf" and "-inf" and callers that write
// JSON must refuse them first.
std::string json_float_text(double value);

} // namespace zentrivo
