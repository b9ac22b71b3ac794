#pragma once

#include <string>
#include <string_view>

namespace zentrivo::windows::webview2 {

// The script every page document gets before its own scripts run: it defines
// window.__ZENTRIVO_HOST__ with the window's label, invoke(command, args) answering a Promise, and
// listen(event, handler) calling handler({event, payload}). It speaks JSON web messages with the
// host: {kind: "invoke", id, command, args} up; {kind: "reply", id, ok, value | error} and
// {kind: "event", event, payload} down.
std::wstring bridge_script(std::string_view window_label);

} // namespace zentrivo::windows::webview2
