#pragma once

#include <string>

#include "platform/win32_model/run_key_launcher.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

// The current user's Run key through the registry API, opened for setting values only (the key
// is never read). The root and path are parameters so that tests can point it at a key of their
// own.
class Win32RunKey final : public RunKey {
public:
    Win32RunKey();
    Win32RunKey(HKEY root, std::wstring path);

    RegistryError open_for_set_value() override;
    RegistryError set_string_value(std::string_view name, std::string_view data) override;
    RegistryError delete_value(std::string_view name) override;
    void close() override;
    Result<std::string> executable_path() override;

private:
    HKEY root_;
    std::wstring path_;
    UniqueRegistryKey key_;
};

} // namespace zentrivo::windows
