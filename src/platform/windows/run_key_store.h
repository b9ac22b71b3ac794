#pragma once

#include <string>

#include "platform/run_key_store.h"
#include "platform/windows/unique_handle.h"

namespace zentrivo::windows {

inline constexpr const wchar_t* RUN_KEY_PATH = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The current user's Run key, opened for setting values only (the key is never read). The root
// and path are parameters so that tests can point the store at a key of their own.
class Win32RunKeyStore final : public RunKeyStore {
public:
    explicit Win32RunKeyStore(HKEY root = HKEY_CURRENT_USER, std::wstring path = RUN_KEY_PATH);

    SystemError open_for_set_value() override;
    SystemError set_string_value(std::string_view name, std::string_view data) override;
    SystemError delete_value(std::string_view name) override;
    void close() override;
    Result<std::string> executable_path() override;

private:
    HKEY root_;
    std::wstring path_;
    UniqueRegistryKey key_;
};

// The full path of the running executable, however long. Empty with the last error set when the
// system cannot give it.
std::wstring running_executable_path();

} // namespace zentrivo::windows
