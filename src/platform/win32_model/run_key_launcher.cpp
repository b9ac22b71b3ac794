#include "platform/win32_model/run_key_launcher.h"

#include <cstdio>

namespace zentrivo {
namespace {

constexpr std::uint32_t ERROR_FILE_NOT_FOUND_CODE = 2;

// A registry error code as the HRESULT Windows reports for it: "0x8007XXXX".
std::string hresult_text(std::uint32_t code) {
    const std::uint32_t hresult = 0x80070000u | (code & 0xFFFFu);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hresult));
    return buffer;
}

// System messages end with a line break, which has no place inside a sentence.
std::string_view without_trailing_white_space(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n\v\f");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

} // namespace

Status startup_setting_failure(const RegistryError& error) {
    const std::string message(without_trailing_white_space(error.message));
    const std::string description = message.empty()
                                        ? hresult_text(error.code)
                                        : message + " (" + hresult_text(error.code) + ")";
    return failure("Unable to update Windows startup setting: " + description);
}

Status RunKeyLauncher::open_without_legacy_values() {
    if (const RegistryError opened = run_key_.open_for_set_value(); !opened.ok()) {
        return startup_setting_failure(opened);
    }
    // Entries of earlier releases are normally absent; failing to remove one changes nothing
    // the user asked for.
    for (const char* legacy : LEGACY_RUN_VALUE_NAMES) {
        (void)run_key_.delete_value(legacy);
    }
    return success();
}

Status RunKeyLauncher::enable() {
    if (Status opened = open_without_legacy_values(); !opened) {
        return opened;
    }
    const Result<std::string> path = run_key_.executable_path();
    if (!path) {
        run_key_.close();
        return path.status();
    }
    // Quoted so that a path with spaces stays one program name when Windows runs it at sign-in.
    const RegistryError written = run_key_.set_string_value(RUN_VALUE_NAME, "\"" + *path + "\"");
    run_key_.close();
    return written.ok() ? success() : startup_setting_failure(written);
}

Status RunKeyLauncher::disable() {
    if (Status opened = open_without_legacy_values(); !opened) {
        return opened;
    }
    const RegistryError deleted = run_key_.delete_value(RUN_VALUE_NAME);
    run_key_.close();
    if (deleted.ok() || deleted.code == ERROR_FILE_NOT_FOUND_CODE) {
        return success();
    }
    return startup_setting_failure(deleted);
}

} // namespace zentrivo
