/*
 * Decides whether this process is the first copy by trying an exclusive file lock, then either
 * sends its folder and arguments to the holder or becomes the holder and listens.
 * hand_over_to_running_copy has to come before watch, which attaches the listener opened there to
 * the GLib main loop. From then on an incoming connection is read to its end, answered with one
 * byte and parsed, and the result goes to the callback. lock_ stays open as long as the object
 * lives, since closing it would free the lock for the next copy.
 */
#include "platform/linux/single_instance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/posix/posix_files.h"

namespace zentrivo::linux_desktop {
namespace {

// Compared before each recv, so the data can pass it by almost one buffer: at 65535 bytes another
// 4096 may still be added.
constexpr std::size_t MAX_HANDOVER_BYTES = 64 * 1024;
constexpr auto CONNECT_PATIENCE = std::chrono::seconds(5);

std::string current_directory() {
    // The error_code form does not throw when the working folder has been deleted; the result is
    // then empty.
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

} // namespace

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
    const std::filesystem::path lock_path = handover_lock_path(*folder, identifier);
    const std::filesystem::path socket_path = handover_socket_path(*folder, identifier);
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
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_text = socket_path.string();
    const bool fits = socket_text.size() < sizeof address.sun_path;
    if (fits) {
        // The copy takes the terminating NUL along, which is why the size must be strictly below
        // that of sun_path: with its 108 bytes on Linux, 107 is the longest path.
        std::memcpy(address.sun_path, socket_text.c_str(), socket_text.size() + 1);
    }
    // Non-blocking, so that accept4 on the main loop returns at once if the waiting client has
    // gone.
    posix::FileDescriptor listener(
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fits || !listener.valid() ||
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), 8) != 0) {
        std::fprintf(stderr, "Zentrivo: cannot listen on %s: %s\n", socket_path.c_str(),
                     std::strerror(errno));
    } else {
        listener_ = std::move(listener);
    }
    // Kept even when listening failed: this copy still counts as the running one, though later
    // copies then get no answer.
    lock_ = std::move(lock);
    return false;
}

bool SingleInstance::send_to_running_copy(const std::filesystem::path& socket_path) {
    return send_handover(socket_path, encode_handover({current_directory(), arguments_}),
                         CONNECT_PATIENCE);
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
    // Reading happens on the main loop, so a silent client may hold up the program for one second
    // per call at most.
    timeval timeout{1, 0};
    setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string data;
    char buffer[4096];
    while (data.size() < MAX_HANDOVER_BYTES) {
        const ssize_t n = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that the sender has shut down its writing side, which marks the end of the
        // message.
        if (n <= 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    // Answered and closed before the callback, so the later copy can end without waiting for what
    // the callback does.
    const char answer = 1;
    ::send(connection.get(), &answer, 1, MSG_NOSIGNAL);
    connection.reset();
    if (on_handover_) {
        on_handover_(parse_handover(data));
    }
}

} // namespace zentrivo::linux_desktop
