#include "platform/windows/win32_executable_path.h"

#include <windows.h>

namespace zentrivo::windows {

std::wstring running_executable_path() {
    // GetModuleFileNameW truncates silently when the buffer is short and then fills it to the
    // last character, so a full buffer means "try again with more room". Long-path-aware
    // processes can have paths of up to 32767 characters.
    std::wstring buffer(MAX_PATH, L'\0');
    while (buffer.size() <= 65536) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return {};
}

} // namespace zentrivo::windows
