#include "platform/linux/single_instance.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/posix_files.h"

namespace zentrivo::linux_desktop {
namespace {

constexpr std::size_t MAX_HANDOVER_BYTES = 64 * 1024;
constexpr auto CONNECT_PATIENCE = std::chrono::seconds(5);

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

void set_timeouts(int fd, int seconds) {
    timeval timeout{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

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

// Fields separated by NUL bytes: the working folder first, then each argument.
SingleInstance::Handover parse_handover(const std::string& data) {
    SingleInstance::Handover handover;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\0', start);
        if (end == std::string::npos) {
            end = data.size();
        }
        fields.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    if (!fields.empty()) {
        handover.working_directory = fields.front();
        handover.arguments.assign(fields.begin() + 1, fields.end());
    }
    return handover;
}

std::string current_directory() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

} // namespace

Result<std::filesystem::path> runtime_folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        return std::filesystem::path(runtime);
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentrivo-" + std::to_string(getuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failure(posix::errno_text(errno));
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        return failure(posix::errno_text(errno));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        return failure(posix::errno_text(EPERM));
    }
    return folder;
}

SingleInstance::SingleInstance(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {}

bool SingleInstance::hand_over_to_running_copy(std::string_view identifier) {
    const Result<std::filesystem::path> folder = runtime_folder();
    if (!folder) {
        std::fprintf(stderr,
                     "Zentrivo: no private runtime folder (%s); not checking for a "
                     "running copy\n",
                     folder.error().c_str());
        return false;
    }
    const std::filesystem::path lock_path = *folder / (std::string(identifier) + ".lock");
    const std::filesystem::path socket_path = *folder / (std::string(identifier) + ".socket");
    posix::FileDescriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.valid()) {
        std::fprintf(stderr, "Zentrivo: cannot open %s: %s\n", lock_path.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (send_to_running_copy(socket_path)) {
            return true;
        }
        std::fprintf(stderr, "Zentrivo is already running but did not answer\n");
        return true;
    }
    // The first copy: a socket file left by a copy that died is stale, because the lock is free.
    ::unlink(socket_path.c_str());
    const std::optional<sockaddr_un> address = socket_address(socket_path);
    posix::FileDescriptor listener(
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!address || !listener.valid() ||
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
            0 ||
        ::listen(listener.get(), 8) != 0) {
        std::fprintf(stderr, "Zentrivo: cannot listen on %s: %s\n", socket_path.c_str(),
                     std::strerror(errno));
    } else {
        listener_ = std::move(listener);
    }
    lock_ = std::move(lock);
    return false;
}

bool SingleInstance::send_to_running_copy(const std::filesystem::path& socket_path) {
    const std::optional<sockaddr_un> address = socket_address(socket_path);
    if (!address) {
        return false;
    }
    std::string message = current_directory();
    for (const std::string& argument : arguments_) {
        message += '\0';
        message += argument;
    }
    // The running copy may have taken the lock a moment ago and not be listening yet.
    const auto give_up = std::chrono::steady_clock::now() + CONNECT_PATIENCE;
    for (;;) {
        posix::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.valid()) {
            return false;
        }
        set_timeouts(fd.get(), 5);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) ==
            0) {
            if (!write_all(fd.get(), message) || ::shutdown(fd.get(), SHUT_WR) != 0) {
                return false;
            }
            char answer = 0;
            return ::recv(fd.get(), &answer, 1, 0) == 1;
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SingleInstance::watch(std::function<void(const Handover&)> on_handover) {
    on_handover_ = std::move(on_handover);
    if (listener_.valid()) {
        watch_ =
            SourceId(g_unix_fd_add(listener_.get(), G_IO_IN, &SingleInstance::on_connection, this));
    }
}

gboolean SingleInstance::on_connection(gint, GIOCondition, gpointer self) {
    static_cast<SingleInstance*>(self)->serve_one_connection();
    return G_SOURCE_CONTINUE;
}

void SingleInstance::serve_one_connection() {
    posix::FileDescriptor connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) {
        return;
    }
    // Only this user's own copies may hand over; the folder is private, this is a second wall.
    ucred peer{};
    socklen_t peer_size = sizeof peer;
    if (getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0 ||
        peer.uid != getuid()) {
        return;
    }
    set_timeouts(connection.get(), 1);
    std::string data;
    char buffer[4096];
    while (data.size() < MAX_HANDOVER_BYTES) {
        const ssize_t n = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    const char answer = 1;
    ::send(connection.get(), &answer, 1, MSG_NOSIGNAL);
    connection.reset();
    if (on_handover_) {
        on_handover_(parse_handover(data));
    }
}

} // namespace zentrivo::linux_desktop
