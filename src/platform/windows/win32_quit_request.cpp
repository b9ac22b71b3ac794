/*
 * Registers the quit message on first use and keeps its number.
 */
#include "platform/windows/win32_quit_request.h"

namespace zentrivo::windows {

UINT quit_request_message() {
    static const UINT message = RegisterWindowMessageW(QUIT_REQUEST_MESSAGE_NAME);
    return message;
}

} // namespace zentrivo::windows
