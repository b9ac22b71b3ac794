#include "platform/linux/page_bridge.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

#include "platform/common/bridge_script.h"
#include "platform/linux/linux_page_wording.h"

namespace zentrivo {
extern const std::span<const std::uint8_t> WEBKIT_BRIDGE_TRANSPORT;
} // namespace zentrivo

namespace zentrivo::linux_desktop {
namespace {

// platform/linux/bridge_transport.js, compiled in by the build.
std::string_view webkit_transport() {
    return {reinterpret_cast<const char*>(WEBKIT_BRIDGE_TRANSPORT.data()),
            WEBKIT_BRIDGE_TRANSPORT.size()};
}

} // namespace

std::string bridge_script(std::string_view label, std::string_view notice) {
    return zentrivo::bridge_script(webkit_transport(), label, notice, linux_page_wording());
}

Result<std::string> event_dispatch_script(std::string_view event, std::string_view payload_json) {
    // Parsed keeping the member order: the page gets the payload as the program wrote it.
    const nlohmann::ordered_json payload =
        nlohmann::ordered_json::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) {
        return failure("The payload of the event \"" + std::string(event) + "\" is not JSON");
    }
    return "window.__ZENTRIVO_DISPATCH__ && window.__ZENTRIVO_DISPATCH__(" +
           nlohmann::json(event).dump() + ", " +
           payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + ");";
}

} // namespace zentrivo::linux_desktop
