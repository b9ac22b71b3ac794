#pragma once

#include <filesystem>
#include <optional>

#include "platform/run_key_store.h"

namespace zentrivo::linux_desktop {

// The sign-in start list of freedesktop sessions: one "<name>.desktop" entry per value in the
// autostart folder of the XDG configuration home. A value's data is the command line the core
// writes for Windows' Run key, the quoted executable path, which becomes the entry's Exec line.
class XdgAutostart final : public RunKeyStore {
public:
    // The folder is found on open; a fixed folder serves tests.
    explicit XdgAutostart(std::optional<std::filesystem::path> folder = std::nullopt)
        : fixed_folder_(std::move(folder)) {}

    SystemError open_for_set_value() override;
    SystemError set_string_value(std::string_view name, std::string_view data) override;
    SystemError delete_value(std::string_view name) override;
    void close() override;
    Result<std::string> executable_path() override;

private:
    Result<std::filesystem::path> entry_path(std::string_view name) const;
    Result<std::filesystem::path> folder() const;

    std::optional<std::filesystem::path> fixed_folder_;
};

// The whole desktop entry that starts `command_line` ("\"/path/to/zentrivo\"" or a bare path)
// at sign-in; nullopt when the path holds a character an Exec line cannot carry.
std::optional<std::string> autostart_entry_text(std::string_view command_line);

} // namespace zentrivo::linux_desktop
