#pragma once

#include <string>
#include <string_view>

namespace zentrivo::windows::webview2 {

// The script every page document gets before its own scripts run: the bridge of
// platform/common/bridge_script.js over WebView2's JSON web messages (bridge_transport.js):
// {kind: "invoke", id, command, args} up; {kind: "reply", id, ok, value | error} and
// {kind: "event", event, payload} down.
std::wstring bridge_script(std::string_view window_label);

} // namespace zentrivo::windows::webview2
