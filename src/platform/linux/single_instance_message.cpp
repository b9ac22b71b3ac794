/*
 * Builds, sends and parses the handover message, and names the socket and lock files on which both
 * sides have to agree. encode_handover and parse_handover mirror each other; send_handover carries
 * the encoded text over a Unix socket, marks its end by shutting down the writing side and waits
 * for the answer byte. runtime_folder picks the folder for those files and checks its own fallback
 * folder before returning it.
 */
#include "platform/linux/single_instance_message.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/posix_files.h"

namespace zentrivo::linux_desktop {
namespace {

constexpr int ANSWER_TIMEOUT_SECONDS = 5;

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // A path that fills the array exactly is refused too, because the NUL needs a byte.
    if (text.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// send may take only a part, so each round goes on from what was accepted. MSG_NOSIGNAL makes a
// closed peer an error here instead of a SIGPIPE that would end the process.
bool write_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string encode_handover(const Handover& handover) {
    std::string message = handover.working_directory;
    // The NUL goes before each argument and none follows the last: folder /home with arguments a
    // and b becomes /home, NUL, a, NUL, b.
    for (const std::string& argument : handover.arguments) {
        message += '\0';
        message += argument;
    }
    return message;
}

Handover parse_handover(std::string_view data) {
    Handover handover;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\0', start);
        if (end == std::string_view::npos) {
            end = data.size();
        }
        fields.emplace_back(data.substr(start, end - start));
        // Stepping over one NUL keeps an empty argument between two others. After the last field,
        // which has no NUL, start lands past the end and the loop stops.
        start = end + 1;
    }
    if (!fields.empty()) {
        handover.working_directory = fields.front();
        handover.arguments.assign(fields.begin() + 1, fields.end());
    }
    return handover;
}

std::filesystem::path handover_socket_path(const std::filesystem::path& folder,
                                           std::string_view identifier) {
    return folder / (std::string(identifier) + ".socket");
}

std::filesystem::path handover_lock_path(const std::filesystem::path& folder,
                                         std::string_view identifier) {
    return folder / (std::string(identifier) + ".lock");
}

bool send_handover(const std::filesystem::path& socket_path, const std::string& message,
                   std::chrono::milliseconds patience) {
    const std::optional<sockaddr_un> address = socket_address(socket_path);
    if (!address) {
        return false;
    }
    // The running copy may have taken the lock a moment ago and not be listening yet.
    const auto give_up = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Each attempt gets a new socket, as the state of one whose connect failed is unspecified.
        posix::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.valid()) {
            return false;
        }
        timeval timeout{ANSWER_TIMEOUT_SECONDS, 0};
        setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) ==
            0) {
            // The running copy reads until the end of the stream; without the shutdown it would
            // wait for more while this side waits for the answer.
            if (!write_all(fd.get(), message) || ::shutdown(fd.get(), SHUT_WR) != 0) {
                return false;
            }
            char answer = 0;
            return ::recv(fd.get(), &answer, 1, 0) == 1;
        }
        // Checked after an attempt, so even a patience of zero tries once.
        if (std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Result<std::filesystem::path> runtime_folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        return std::filesystem::path(runtime);
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentrivo-" + std::to_string(getuid()));
    // The folder may be there from an earlier start; the checks below then decide whether it can
    // be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failure(posix::errno_text(errno));
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test.
    if (lstat(folder.c_str(), &info) != 0) {
        return failure(posix::errno_text(errno));
    }
    // 077 covers the permission bits of group and others: 0700 leaves 0, while 0750 leaves 050 and
    // is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        return failure(posix::errno_text(EPERM));
    }
    return folder;
}

} // namespace zentrivo::linux_desktop
