#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace zentrivo {

// A registry (or equivalent) failure: the system error code, 0 for success, and the system's
// message for it, empty when the system has none.
struct SystemError {
    std::uint32_t code = 0;
    std::string message;
    bool ok() const { return code == 0; }
};

// The current user's sign-in start list (HKCU\...\Run on Windows). Opened for setting values only;
// it is never read. Calls come from the main thread, one open/close pair at a time.
class RunKeyStore {
public:
    virtual ~RunKeyStore() = default;
    virtual SystemError open_for_set_value() = 0;
    // Writes a string value (REG_SZ) holding `data`, UTF-8 here.
    virtual SystemError set_string_value(std::string_view name, std::string_view data) = 0;
    virtual SystemError delete_value(std::string_view name) = 0;
    virtual void close() = 0;
    // The path of the running executable as text, or the system's description of the failure.
    virtual Result<std::string> executable_path() = 0;
};

} // namespace zentrivo
