#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sign_in_launcher.h"

namespace zentrivo::linux_desktop {

// The program's desktop id: the menu entry that the package installs is
// "app.zentrivo.desktop.desktop", and the sign-in entry carries the same name.
inline constexpr std::string_view DESKTOP_ID = "app.zentrivo.desktop";

// Sign-in start for freedesktop sessions: the desktop entry "<DESKTOP_ID>.desktop" in the
// autostart folder of the XDG configuration home, whose Exec line starts the running program.
// Entries that earlier builds left under other names ("Zentrivo.desktop", and those of the
// program's former names) are removed by every call. Failures name the entry file and the
// system's reason.
class XdgAutostart final : public SignInLauncher {
public:
    // The folder is found at each call; a fixed folder serves tests.
    explicit XdgAutostart(std::optional<std::filesystem::path> folder = std::nullopt)
        : fixed_folder_(std::move(folder)) {}

    Status enable() override;
    Status disable() override;

private:
    Result<std::filesystem::path> folder() const;

    std::optional<std::filesystem::path> fixed_folder_;
};

// The whole desktop entry that starts the program at `program_path` at sign-in; nullopt when the
// path holds a character an Exec line cannot carry.
std::optional<std::string> autostart_entry_text(std::string_view program_path);

// The path of the running program, from the target of /proc/self/exe.
Result<std::string> running_program_path();

// After the program's file was replaced (a package upgrade while it runs) the kernel reports
// "<path> (deleted)"; the mark is dropped unless a file of that very name exists, so that the
// sign-in entry names the program that is installed now.
std::string program_path_from_link(std::string link_target);

} // namespace zentrivo::linux_desktop
