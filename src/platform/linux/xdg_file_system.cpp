/*
 * Finds the configuration folder from the environment, falling back to the user database, and
 * hands the file operations on to the POSIX helpers. Nothing is cached, so each call sees the
 * environment as it is then.
 */
#include "platform/linux/xdg_file_system.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "platform/posix/posix_files.h"

namespace zentrivo::linux_desktop {
namespace {

std::optional<std::filesystem::path> home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home);
    }
    // Reached when HOME is unset, empty or relative. The entry lies in storage that a later
    // getpwuid call may overwrite, so the path is copied out at once.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return std::filesystem::path(entry->pw_dir);
    }
    return std::nullopt;
}

} // namespace

Result<std::filesystem::path> xdg_config_home() {
    // The variable names the folder itself: "/srv/cfg" is returned unchanged, while HOME "/home/u"
    // gives "/home/u/.config".
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config != nullptr && config[0] == '/') {
        return std::filesystem::path(config);
    }
    if (const auto home = home_folder()) {
        return *home / ".config";
    }
    return failure(os_error_text("The home folder of the current user is unknown", ENOENT));
}

Result<std::filesystem::path> XdgFileSystem::roaming_app_data() {
    return xdg_config_home();
}

Result<std::string> XdgFileSystem::read_file(const std::filesystem::path& path) {
    return posix::read_whole_file(path);
}

Status XdgFileSystem::create_directories(const std::filesystem::path& path) {
    return posix::create_directories(path);
}

Status XdgFileSystem::write_file_atomically(const std::filesystem::path& path,
                                            const std::string& content) {
    return posix::write_file_atomically(path, content);
}

} // namespace zentrivo::linux_desktop
