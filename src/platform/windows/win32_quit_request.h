#pragma once

#include <windows.h>

namespace zentrivo::windows {

// The window message by which another program of the user's desktop (the installer before an
// upgrade, the uninstaller) asks the running copy to end, sent to its single-instance message
// window. Registered by name, so that both sides agree on it without sharing a number; the
// installer script spells the same name. The message carries nothing: whatever its parameters
// say, the program ends as the tray's Exit ends it, with status 0.
inline constexpr const wchar_t* QUIT_REQUEST_MESSAGE_NAME = L"app.zentrivo.desktop.quit-request";

// The message's number in this session; 0 when the system cannot register it.
UINT quit_request_message();

} // namespace zentrivo::windows
