/*
 * Turns Win32 error codes into UTF-8 text in layers: the raw system message, the trimmed one, and
 * a description that falls back to a fixed phrase when no text is left.
 */
#include "platform/windows/win32_system_error.h"

#include <windows.h>

#include "platform/status.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {

std::string system_message(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    // The system allocates the text and stores its address through the cast pointer, hence
    // LocalFree below. Placeholders such as %1 stay as they are, since no arguments are supplied.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return {};
    }
    std::string message = to_utf8(std::wstring_view(buffer, length));
    LocalFree(buffer);
    return message;
}

std::string trimmed_system_message(std::uint32_t code) {
    std::string message = system_message(code);
    while (!message.empty() && (message.back() == ' ' || message.back() == '\r' ||
                                message.back() == '\n' || message.back() == '\t')) {
        message.pop_back();
    }
    return message;
}

std::string os_error_description(std::uint32_t code) {
    std::string message = trimmed_system_message(code);
    if (message.empty()) {
        message = "Unknown system error";
    }
    return os_error_text(message, code);
}

std::string last_os_error_description() {
    // The code is read before any formatting call can overwrite the thread's last error.
    return os_error_description(GetLastError());
}

} // namespace zentrivo::windows
