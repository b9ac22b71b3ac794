#include "platform/windows/run_key_store.h"

#include <utility>

#include "platform/windows/system_error.h"
#include "platform/windows/text_encoding.h"

namespace zentrivo::windows {
namespace {

SystemError system_error(LSTATUS status) {
    const auto code = static_cast<std::uint32_t>(status);
    if (code == ERROR_SUCCESS) {
        return {};
    }
    return {code, system_message(code)};
}

} // namespace

Win32RunKeyStore::Win32RunKeyStore(HKEY root, std::wstring path)
    : root_(root), path_(std::move(path)) {}

SystemError Win32RunKeyStore::open_for_set_value() {
    return system_error(RegOpenKeyExW(root_, path_.c_str(), 0, KEY_SET_VALUE, key_.receive()));
}

SystemError Win32RunKeyStore::set_string_value(std::string_view name, std::string_view data) {
    if (!key_) {
        return system_error(ERROR_INVALID_HANDLE);
    }
    const std::wstring wide_name = to_utf16(name);
    const std::wstring wide_data = to_utf16(data);
    // REG_SZ data is counted in bytes and includes the terminating zero.
    const auto size = static_cast<DWORD>((wide_data.size() + 1) * sizeof(wchar_t));
    return system_error(RegSetValueExW(key_.get(), wide_name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(wide_data.c_str()), size));
}

SystemError Win32RunKeyStore::delete_value(std::string_view name) {
    if (!key_) {
        return system_error(ERROR_INVALID_HANDLE);
    }
    return system_error(RegDeleteValueW(key_.get(), to_utf16(name).c_str()));
}

void Win32RunKeyStore::close() {
    key_.reset();
}

Result<std::string> Win32RunKeyStore::executable_path() {
    const std::wstring path = running_executable_path();
    if (path.empty()) {
        return failure(last_os_error_description());
    }
    return to_utf8(path);
}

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
