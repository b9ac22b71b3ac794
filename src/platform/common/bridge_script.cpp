#include "platform/common/bridge_script.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

namespace zentrivo {

// platform/common/bridge_script.js, compiled in by the build.
extern const std::span<const std::uint8_t> PAGE_BRIDGE_SCRIPT;

std::string bridge_script(std::string_view transport, std::string_view label,
                          std::string_view notice,
                          const std::map<std::string, std::string>& wording) {
    const std::string_view body(reinterpret_cast<const char*>(PAGE_BRIDGE_SCRIPT.data()),
                                PAGE_BRIDGE_SCRIPT.size());
    // Dumped as JSON: no text of the wording can break out of the script either.
    const std::string wording_argument =
        wording.empty() ? "" : ", " + nlohmann::json(wording).dump(-1, ' ', true);
    return std::string(body) + "(" + nlohmann::json(label).dump() + ", " +
           nlohmann::json(notice).dump() + ",\n" + std::string(transport) + wording_argument +
           ");\n";
}

} // namespace zentrivo
