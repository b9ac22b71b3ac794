#pragma once

#include <string>
#include <string_view>

#include "platform/common/page_messages.h"
#include "platform/status.h"

namespace zentrivo::linux_desktop {

// The name of the script message handler through which pages send commands.
inline constexpr const char* BRIDGE_HANDLER_NAME = BridgeTransportNames::COMMAND_CHANNEL;
// The handler through which the overlay page hands over the picture it shows, in the windows
// that paint it themselves (bridge_transport.js offers showPicture where it exists).
inline constexpr const char* PICTURE_HANDLER_NAME = BridgeTransportNames::PICTURE_CHANNEL;

// The script injected at document start into every page of the window `label`: the bridge of
// platform/common/bridge_script.js over WebKit's script messages (bridge_transport.js).
// `notice` is a sentence the settings page shows the user (empty for none).
std::string bridge_script(std::string_view label, std::string_view notice);

// The script that hands one event to every listener of a page. The payload is re-serialised
// from its parsed form, so that only JSON data (never code) reaches the page.
Result<std::string> event_dispatch_script(std::string_view event, std::string_view payload_json);

} // namespace zentrivo::linux_desktop
