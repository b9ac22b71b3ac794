/*
 * Switches starting at sign-in on and off by writing or deleting a desktop entry in the autostart
 * folder. enable finds the running program's path, quotes it for the Exec line and writes the
 * entry; disable deletes it. Both also clear entries under earlier names. Failures come back as a
 * Status or Result with a text for the user.
 */
#include "platform/linux/xdg_autostart.h"

#include <array>
#include <cerrno>
#include <climits>
#include <system_error>
#include <unistd.h>

#include "platform/linux/xdg_file_system.h"
#include "platform/posix/posix_files.h"

namespace zentrivo::linux_desktop {
namespace {

// Names of entries that earlier builds left: the program's own name, and the program's former
// names, whose entries have always been removed.
constexpr std::array<std::string_view, 3> EARLIER_ENTRY_NAMES = {"Zentrivo", "Tamsoria",
                                                                 "Ostravel"};

// The suffix is appended rather than set as an extension, so a name containing dots is kept whole.
std::filesystem::path entry_file(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".desktop");
}

Status entry_failure(const std::filesystem::path& entry, const std::string& reason) {
    return failure("Unable to update the sign-in autostart file " + entry.string() + ": " + reason);
}

// Normally absent; failing to remove one changes nothing the user asked for.
void remove_earlier_entries(const std::filesystem::path& folder) {
    // enable calls this after writing its own entry, so DESKTOP_ID must not be one of these names.
    for (const std::string_view name : EARLIER_ENTRY_NAMES) {
        (void)::unlink(entry_file(folder, name).c_str());
    }
}

// Exec quoting: the argument in double quotes with ", `, $ and \ escaped; then the string
// escaping of the key file, which doubles every backslash; "%" starts a field code, so "%%".
std::optional<std::string> exec_argument(std::string_view path) {
    // The two passes must stay in this order, because the backslashes added by the quoting need
    // doubling as well. A "$" becomes \$ and then \\$, a backslash ends up as four, and "%"
    // becomes "%%".
    std::string quoted = "\"";
    for (char c : path) {
        // A line break would end the Exec line early, so control characters are refused rather
        // than escaped. The cast matters where char is signed: the bytes of a UTF-8 path would be
        // negative and count as below 0x20.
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

} // namespace

std::optional<std::string> autostart_entry_text(std::string_view program_path) {
    const std::optional<std::string> exec = exec_argument(program_path);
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

// A fixed folder, when given, takes the place of the user's configuration folder.
Result<std::filesystem::path> XdgAutostart::folder() const {
    if (fixed_folder_) {
        return *fixed_folder_;
    }
    const Result<std::filesystem::path> config = xdg_config_home();
    if (!config) {
        return failure("Unable to find the sign-in autostart folder: " + config.error());
    }
    return *config / "autostart";
}

Status XdgAutostart::enable() {
    const Result<std::filesystem::path> base = folder();
    if (!base) {
        return base.status();
    }
    const std::filesystem::path entry = entry_file(*base, DESKTOP_ID);
    if (const std::error_code created = posix::create_directories_error(*base)) {
        return entry_failure(entry, created.message());
    }
    const Result<std::string> program = running_program_path();
    if (!program) {
        return program.status();
    }
    const std::optional<std::string> text = autostart_entry_text(*program);
    if (!text) {
        return entry_failure(entry, "the program's path " + *program +
                                        " holds a control character, which a desktop entry "
                                        "cannot carry");
    }
    // The earlier entries go only after this write has succeeded, so a failed enable leaves an
    // existing one in place.
    if (const std::error_code written = posix::write_file_atomically_error(entry, *text)) {
        return entry_failure(entry, written.message());
    }
    remove_earlier_entries(*base);
    return success();
}

Status XdgAutostart::disable() {
    const Result<std::filesystem::path> base = folder();
    if (!base) {
        return base.status();
    }
    // Done first, so the earlier entries are cleared even if deleting the current one fails below.
    remove_earlier_entries(*base);
    const std::filesystem::path entry = entry_file(*base, DESKTOP_ID);
    // An absent entry, or no autostart folder at all, is what was asked for.
    if (::unlink(entry.c_str()) != 0 && errno != ENOENT) {
        return entry_failure(entry, std::generic_category().message(errno));
    }
    return success();
}

Result<std::string> running_program_path() {
    char buffer[PATH_MAX];
    // readlink adds no terminating null, so the string below is built from the returned length. It
    // also cuts a long path silently: a completely filled buffer may be a truncated path and is
    // reported as too long.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length < 0) {
        return failure(posix::errno_text(errno));
    }
    if (static_cast<std::size_t>(length) == sizeof buffer) {
        return failure(posix::errno_text(ENAMETOOLONG));
    }
    return program_path_from_link(std::string(buffer, static_cast<std::size_t>(length)));
}

// Linux appends " (deleted)" to this link once the running file has been unlinked, as happens when
// an update replaces it. "/opt/app (deleted)" then becomes "/opt/app". The access check keeps the
// name of a file that really ends that way.
std::string program_path_from_link(std::string link_target) {
    constexpr std::string_view deleted_mark = " (deleted)";
    if (link_target.ends_with(deleted_mark) && ::access(link_target.c_str(), F_OK) != 0) {
        link_target.resize(link_target.size() - deleted_mark.size());
    }
    return link_target;
}

} // namespace zentrivo::linux_desktop
