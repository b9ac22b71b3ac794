/*
 * Builds the two kinds of JavaScript text the WebKit windows use: the bridge injected into a page,
 * and a one-line call that hands it an event.
 */
#include "platform/linux/page_bridge.h"

#include <cstdint>
#include <span>

#include "platform/common/bridge_script.h"
#include "platform/common/page_messages.h"
#include "platform/linux/linux_page_wording.h"

namespace zentrivo {
// Without `extern`, this const would be a separate, empty span private to this file.
extern const std::span<const std::uint8_t> WEBKIT_BRIDGE_TRANSPORT;
} // namespace zentrivo

namespace zentrivo::linux_desktop {
namespace {

// platform/linux/bridge_transport.js, compiled in by the build.
std::string_view webkit_transport() {
    // The length comes from the span, so the bytes need no terminating zero.
    return {reinterpret_cast<const char*>(WEBKIT_BRIDGE_TRANSPORT.data()),
            WEBKIT_BRIDGE_TRANSPORT.size()};
}

} // namespace

std::string bridge_script(std::string_view label, std::string_view notice) {
    return zentrivo::bridge_script(webkit_transport(), label, notice, linux_page_wording());
}

Result<std::string> event_dispatch_script(std::string_view event, std::string_view payload_json) {
    const std::optional<nlohmann::ordered_json> message = event_message(event, payload_json);
    if (!message) {
        return failure("The payload of the event \"" + std::string(event) + "\" is not JSON");
    }
    const std::string dispatch = std::string("window.") + BridgeTransportNames::DISPATCH_GLOBAL;
    // A document without the dispatch global skips the call instead of throwing. With G as that
    // global, "overlay-reset" and null give: window.G && window.G("overlay-reset", null);
    return dispatch + " && " + dispatch + "(" + serialise_page_message((*message)["event"]) + ", " +
           serialise_page_message((*message)["payload"]) + ");";
}

} // namespace zentrivo::linux_desktop
