#include "app/launch_at_sign_in.h"

#include <cstdio>
#include <string>

#include "config/unicode_text.h"

namespace zentrivo {
namespace {

constexpr std::uint32_t ERROR_FILE_NOT_FOUND_CODE = 2;
constexpr const char* LEGACY_RUN_VALUE_NAMES[] = {"Tamsoria", "Ostravel"};

// A registry error code as the HRESULT Windows reports for it: "0x8007XXXX".
std::string hresult_text(std::uint32_t code) {
    const std::uint32_t hresult = 0x80070000u | (code & 0xFFFFu);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hresult));
    return buffer;
}

// "Unable to update Windows startup setting: <system message> (0x8007XXXX)", or with the
// HRESULT alone when the system has no message for the code.
Status startup_setting_failure(const SystemError& error) {
    const std::string message(trim_unicode_white_space_end(error.message));
    const std::string description = message.empty()
                                        ? hresult_text(error.code)
                                        : message + " (" + hresult_text(error.code) + ")";
    return failure("Unable to update Windows startup setting: " + description);
}

Status write_run_value(RunKeyStore& run_key) {
    const Result<std::string> path = run_key.executable_path();
    if (!path) {
        run_key.close();
        return path.status();
    }
    // Quoted so that a path with spaces stays one program name when Windows runs it at sign-in.
    const SystemError written = run_key.set_string_value(RUN_VALUE_NAME, "\"" + *path + "\"");
    run_key.close();
    return written.ok() ? success() : startup_setting_failure(written);
}

Status remove_run_value(RunKeyStore& run_key) {
    const SystemError deleted = run_key.delete_value(RUN_VALUE_NAME);
    run_key.close();
    if (deleted.ok() || deleted.code == ERROR_FILE_NOT_FOUND_CODE) {
        return success();
    }
    return startup_setting_failure(deleted);
}

} // namespace

Status sync_launch_at_sign_in(RunKeyStore& run_key, bool enable) {
    if (const SystemError opened = run_key.open_for_set_value(); !opened.ok()) {
        return startup_setting_failure(opened);
    }
    // Entries of earlier releases are normally absent; failing to remove one changes nothing
    // the user asked for.
    for (const char* legacy : LEGACY_RUN_VALUE_NAMES) {
        (void)run_key.delete_value(legacy);
    }
    return enable ? write_run_value(run_key) : remove_run_value(run_key);
}

} // namespace zentrivo
