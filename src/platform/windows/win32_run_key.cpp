/*
 * Writes and deletes string values under one registry key and reports each outcome as a
 * RegistryError. open_for_set_value must succeed before a value is set or deleted, because both
 * work on the handle it leaves in key_; close drops that handle. Names and data arrive as UTF-8
 * and are converted for each call.
 */
#include "platform/windows/win32_run_key.h"

#include <utility>

#include "platform/windows/win32_executable_path.h"
#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {
namespace {

// Success becomes an empty RegistryError; a failure keeps its code beside the system's untrimmed
// message.
RegistryError registry_error(LSTATUS status) {
    const auto code = static_cast<std::uint32_t>(status);
    if (code == ERROR_SUCCESS) {
        return {};
    }
    return {code, system_message(code)};
}

} // namespace

Win32RunKey::Win32RunKey() : Win32RunKey(HKEY_CURRENT_USER, to_utf16(RUN_KEY_PATH)) {}

Win32RunKey::Win32RunKey(HKEY root, std::wstring path) : root_(root), path_(std::move(path)) {}

RegistryError Win32RunKey::open_for_set_value() {
    return registry_error(RegOpenKeyExW(root_, path_.c_str(), 0, KEY_SET_VALUE, key_.receive()));
}

RegistryError Win32RunKey::set_string_value(std::string_view name, std::string_view data) {
    if (!key_) {
        return registry_error(ERROR_INVALID_HANDLE);
    }
    const std::wstring wide_name = to_utf16(name);
    const std::wstring wide_data = to_utf16(data);
    // REG_SZ data is counted in bytes and includes the terminating zero.
    const auto size = static_cast<DWORD>((wide_data.size() + 1) * sizeof(wchar_t));
    // The two-character text "ab" is passed as (2 + 1) * 2 = 6 bytes.
    return registry_error(RegSetValueExW(key_.get(), wide_name.c_str(), 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(wide_data.c_str()), size));
}

RegistryError Win32RunKey::delete_value(std::string_view name) {
    if (!key_) {
        return registry_error(ERROR_INVALID_HANDLE);
    }
    // The temporary wide name lives until the end of this statement, so its pointer stays valid
    // during the call.
    return registry_error(RegDeleteValueW(key_.get(), to_utf16(name).c_str()));
}

void Win32RunKey::close() {
    key_.reset();
}

Result<std::string> Win32RunKey::executable_path() {
    const std::wstring path = running_executable_path();
    if (path.empty()) {
        return failure(last_os_error_description());
    }
    return to_utf8(path);
}

} // namespace zentrivo::windows
