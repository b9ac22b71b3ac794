#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zentrivo {

// The script a page document gets before its own scripts run: the bridge of
// platform/common/bridge_script.js, over the platform's transport (the text of a function
// expression, see that file), for the window `label`. The label and the notice go in as JSON
// string literals, so neither can break out of the script. `wording` maps names to the texts
// the platform words itself; none given, the script is exactly what it was without it.
std::string bridge_script(std::string_view transport, std::string_view label,
                          std::string_view notice,
                          const std::map<std::string, std::string>& wording = {});

} // namespace zentrivo
