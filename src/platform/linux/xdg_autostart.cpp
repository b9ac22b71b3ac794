#include "platform/linux/xdg_autostart.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

#include "platform/common/posix_files.h"
#include "platform/linux/xdg_file_system.h"

namespace zentrivo::linux_desktop {
namespace {

SystemError errno_error(int error_number) {
    return {static_cast<std::uint32_t>(error_number), std::strerror(error_number)};
}

// Turns a failed Status of the POSIX helpers back into the code the core formats itself.
SystemError status_error(const Status& status, int fallback) {
    const std::string& text = status.error();
    const std::size_t open = text.rfind(" (os error ");
    if (open == std::string::npos) {
        return {static_cast<std::uint32_t>(fallback), text};
    }
    const int code = std::atoi(text.c_str() + open + 11);
    return {static_cast<std::uint32_t>(code > 0 ? code : fallback), text.substr(0, open)};
}

std::string_view unquoted_path(std::string_view command_line) {
    if (command_line.size() >= 2 && command_line.front() == '"' && command_line.back() == '"') {
        return command_line.substr(1, command_line.size() - 2);
    }
    return command_line;
}

// Exec quoting: the argument in double quotes with ", `, $ and \ escaped; then the string
// escaping of the key file, which doubles every backslash; "%" starts a field code, so "%%".
std::optional<std::string> exec_argument(std::string_view path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return std::nullopt;
        }
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '%') {
            escaped += "%%";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

bool is_plain_entry_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\n\r") == std::string_view::npos && name.find('\0') == name.npos;
}

} // namespace

std::optional<std::string> autostart_entry_text(std::string_view command_line) {
    const std::optional<std::string> exec = exec_argument(unquoted_path(command_line));
    if (!exec) {
        return std::nullopt;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zentrivo\n"
           "Comment=Keyboard-driven mouse control\n"
           "Exec=" +
           *exec +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Result<std::filesystem::path> XdgAutostart::folder() const {
    if (fixed_folder_) {
        return *fixed_folder_;
    }
    const Result<std::filesystem::path> config = xdg_config_home();
    if (!config) {
        return config.status();
    }
    return *config / "autostart";
}

Result<std::filesystem::path> XdgAutostart::entry_path(std::string_view name) const {
    if (!is_plain_entry_name(name)) {
        return failure(std::strerror(EINVAL));
    }
    const Result<std::filesystem::path> base = folder();
    if (!base) {
        return base.status();
    }
    const std::string_view file_name = name == PROGRAM_VALUE_NAME ? DESKTOP_ID : name;
    return *base / (std::string(file_name) + ".desktop");
}

void XdgAutostart::remove_earlier_entry_name(std::string_view name) const {
    if (name != PROGRAM_VALUE_NAME) {
        return;
    }
    // Normally absent; failing to remove it changes nothing the user asked for.
    if (const Result<std::filesystem::path> base = folder()) {
        (void)unlink((*base / (std::string(name) + ".desktop")).c_str());
    }
}

SystemError XdgAutostart::open_for_set_value() {
    const Result<std::filesystem::path> base = folder();
    if (!base) {
        return status_error(base.status(), ENOENT);
    }
    const Status created = posix::create_directories(*base);
    if (!created) {
        return status_error(created, EACCES);
    }
    if (access(base->c_str(), W_OK | X_OK) != 0) {
        return errno_error(errno);
    }
    return {};
}

SystemError XdgAutostart::set_string_value(std::string_view name, std::string_view data) {
    const Result<std::filesystem::path> path = entry_path(name);
    if (!path) {
        return status_error(path.status(), EINVAL);
    }
    const std::optional<std::string> entry = autostart_entry_text(data);
    if (!entry) {
        return errno_error(EINVAL);
    }
    const Status written = posix::write_file_atomically(*path, *entry);
    if (!written) {
        return status_error(written, EIO);
    }
    remove_earlier_entry_name(name);
    return {};
}

SystemError XdgAutostart::delete_value(std::string_view name) {
    const Result<std::filesystem::path> path = entry_path(name);
    if (!path) {
        return status_error(path.status(), EINVAL);
    }
    remove_earlier_entry_name(name);
    if (unlink(path->c_str()) != 0) {
        // ENOENT is 2, the code the core treats as "the value does not exist".
        return errno_error(errno);
    }
    return {};
}

void XdgAutostart::close() {}

Result<std::string> XdgAutostart::executable_path() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length < 0) {
        return failure(posix::errno_text(errno));
    }
    if (static_cast<std::size_t>(length) == sizeof buffer) {
        return failure(posix::errno_text(ENAMETOOLONG));
    }
    return program_path_from_link(std::string(buffer, static_cast<std::size_t>(length)));
}

std::string program_path_from_link(std::string link_target) {
    constexpr std::string_view deleted_mark = " (deleted)";
    if (link_target.ends_with(deleted_mark) && access(link_target.c_str(), F_OK) != 0) {
        link_target.resize(link_target.size() - deleted_mark.size());
    }
    return link_target;
}

} // namespace zentrivo::linux_desktop
