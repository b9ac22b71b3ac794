#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/run_key_store.h"

namespace zentrivo::linux_desktop {

// The core's value name for the program itself in the sign-in start list.
inline constexpr std::string_view PROGRAM_VALUE_NAME = "Zentrivo";
// The program's desktop id: the menu entry that the package installs is
// "app.zentrivo.desktop.desktop", and the sign-in entry carries the same name.
inline constexpr std::string_view DESKTOP_ID = "app.zentrivo.desktop";

// The sign-in start list of freedesktop sessions: one desktop entry per value in the autostart
// folder of the XDG configuration home, "<DESKTOP_ID>.desktop" for the program's own value and
// "<name>.desktop" for any other. A value's data is the command line the core writes for
// Windows' Run key, the quoted executable path, which becomes the entry's Exec line. Earlier
// builds named the program's entry "Zentrivo.desktop"; it is removed whenever the program's
// value is set or deleted.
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
    void remove_earlier_entry_name(std::string_view name) const;
    Result<std::filesystem::path> folder() const;

    std::optional<std::filesystem::path> fixed_folder_;
};

// The whole desktop entry that starts `command_line` ("\"/path/to/zentrivo\"" or a bare path)
// at sign-in; nullopt when the path holds a character an Exec line cannot carry.
std::optional<std::string> autostart_entry_text(std::string_view command_line);

// The running program's path from the target of /proc/self/exe. After the file was replaced
// (a package upgrade while the program runs) the kernel reports "<path> (deleted)"; the mark
// is dropped unless a file of that very name exists, so that the sign-in entry names the
// program that is installed now.
std::string program_path_from_link(std::string link_target);

} // namespace zentrivo::linux_desktop
