#pragma once
// The Windows sign-in entry: one string value under the current user's Run key. Shared by the
// Win32 platform, which reaches the registry, and by the sim, which models it, so that both word
// their failures the same way.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sign_in_launcher.h"
#include "platform/status.h"

namespace zentrivo {

// Under HKEY_CURRENT_USER.
inline constexpr const char* RUN_KEY_PATH = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* RUN_VALUE_NAME = "Zentrivo";
// Names that earlier releases used for their entry, removed by every call.
inline constexpr std::array<const char*, 2> LEGACY_RUN_VALUE_NAMES = {"Tamsoria", "Ostravel"};

// A registry failure: the system error code, 0 for success, and the system's message for it as
// the system gives it (a trailing line break included), empty when the system has none.
struct RegistryError {
    std::uint32_t code = 0;
    std::string message;
    bool ok() const { return code == 0; }
};

// The registry calls the entry needs. The key is opened for setting values only and never read;
// one open/close pair at a time.
class RunKey {
public:
    virtual ~RunKey() = default;
    virtual RegistryError open_for_set_value() = 0;
    // Writes a string value (REG_SZ) holding `data`, UTF-8 here.
    virtual RegistryError set_string_value(std::string_view name, std::string_view data) = 0;
    virtual RegistryError delete_value(std::string_view name) = 0;
    virtual void close() = 0;
    // The path of the running executable as text, or the system's description of the failure.
    virtual Result<std::string> executable_path() = 0;
};

// "Unable to update Windows startup setting: <message> (0x8007XXXX)" for a failed registry call,
// with the HRESULT alone when the system has no message for the code.
Status startup_setting_failure(const RegistryError& error);

// The program's Run value holds its quoted path while enabled and is absent otherwise.
class RunKeyLauncher final : public SignInLauncher {
public:
    explicit RunKeyLauncher(RunKey& run_key) : run_key_(run_key) {}
    Status enable() override;
    Status disable() override;

private:
    Status open_without_legacy_values();

    RunKey& run_key_;
};

} // namespace zentrivo
