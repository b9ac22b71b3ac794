/*
 * Keeps one Unix stream socket to sway under the GLib main loop and pairs answers with requests by
 * their order alone. Requests join an output buffer that is written as far as the socket takes it;
 * received bytes gather in an input buffer, from which whole messages are cut and handed on as
 * events or replies. Failures to connect, write, read or unframe all end in one teardown, which
 * drops both buffers and the waiting reply handlers and arms a retry timer. A successful retry
 * runs the connected callback again.
 */
#include "platform/linux/wayland/sway_ipc_client.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace zentrivo::linux_desktop {
namespace {

// The pause doubles up to this ceiling: 1, 2, 4, 8, 16, then 30 s, since 32 is cut down.
constexpr guint MAX_RETRY_SECONDS = 30;

} // namespace

SwayIpcClient::SwayIpcClient(std::filesystem::path socket_path, std::function<void()> on_connected,
                             EventHandler on_event)
    : socket_path_(std::move(socket_path)), on_connected_(std::move(on_connected)),
      on_event_(std::move(on_event)) {}

bool SwayIpcClient::start() {
    if (connect_now()) {
        return true;
    }
    lose_connection("cannot connect to " + socket_path_.string() + ": " + std::strerror(errno));
    return false;
}

bool SwayIpcClient::connect_now() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket_path_.string();
    // The terminating zero must fit too, so a path as long as the array is refused: with Linux's
    // 108 bytes, 107 characters is the most. An empty path gets the same errno.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    posix::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A local socket connects at once or not at all; only then is it made non-blocking.
    if (!fd.valid() ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
        return false;
    }
    socket_ = std::move(fd);
    retry_seconds_ = 1;
    input_.clear();
    output_.clear();
    replies_.clear();
    read_watch_ = SourceId(g_unix_fd_add(socket_.get(),
                                         static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                         &SwayIpcClient::on_readable, this));
    // Runs last, with the socket and its read watch in place, so that the callback can already
    // call send().
    if (on_connected_) {
        on_connected_();
    }
    return true;
}

bool SwayIpcClient::send(std::uint32_t type, std::string_view payload, ReplyHandler on_reply) {
    if (!socket_.valid()) {
        return false;
    }
    output_ += encode_sway_ipc(type, payload);
    // An empty handler is queued too: each answer takes one entry off the front, and a gap would
    // give later answers to the wrong handlers. Queuing comes before the flush because a failed
    // write clears the queue.
    replies_.push_back(std::move(on_reply));
    flush_output();
    return true;
}

void SwayIpcClient::flush_output() {
    while (!output_.empty() && socket_.valid()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error here; by default SIGPIPE would end the
        // process.
        const ssize_t n = ::send(socket_.get(), output_.data(), output_.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (write_watch_.id() == 0) {
                write_watch_ = SourceId(
                    g_unix_fd_add(socket_.get(), G_IO_OUT, &SwayIpcClient::on_writable, this));
            }
            return;
        }
        if (n <= 0) {
            lose_connection(std::string("cannot write to it: ") + std::strerror(errno));
            return;
        }
        // A write may take only part: of 100 bytes with 60 taken, the last 40 stay for the next
        // turn.
        output_.erase(0, static_cast<std::size_t>(n));
    }
    // Nothing is left to write. A watch kept now would wake the main loop again and again, as an
    // idle socket is writable.
    write_watch_.reset();
}

gboolean SwayIpcClient::on_writable(gint, GIOCondition, gpointer self) {
    auto* client = static_cast<SwayIpcClient*>(self);
    // flush_output decides whether the watch stays; GLib must not remove it behind its owner.
    client->flush_output();
    if (client->write_watch_.id() == 0) {
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

gboolean SwayIpcClient::on_readable(gint, GIOCondition, gpointer self) {
    static_cast<SwayIpcClient*>(self)->read_available();
    return G_SOURCE_CONTINUE;
}

void SwayIpcClient::read_available() {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (n <= 0) {
            lose_connection(n == 0 ? "sway closed it" : std::strerror(errno));
            return;
        }
        input_.append(buffer, static_cast<std::size_t>(n));
    }
    for (;;) {
        Result<std::optional<SwayIpcMessage>> taken = take_sway_ipc_message(input_);
        if (!taken) {
            lose_connection(taken.error());
            return;
        }
        if (!taken.value()) {
            return;
        }
        const SwayIpcMessage message = std::move(*taken.value());
        if ((message.type & SWAY_IPC_EVENT_BIT) != 0) {
            if (on_event_) {
                on_event_(message);
            }
        } else if (!replies_.empty()) {
            // Taken off the queue before it runs, because the handler may itself send, which
            // appends to the queue, or lose the connection, which clears it.
            ReplyHandler on_reply = std::move(replies_.front());
            replies_.pop_front();
            if (on_reply) {
                on_reply(message.payload);
            }
        }
        if (!socket_.valid()) {
            // A handler gave the connection up.
            return;
        }
    }
}

void SwayIpcClient::lose_connection(const std::string& why) {
    std::fprintf(stderr, "Zentrivo: sway's IPC at %s: %s; trying again in %u s\n",
                 socket_path_.c_str(), why.c_str(), retry_seconds_);
    // Removing the watch being served is allowed: GLib frees it once its callback returns.
    read_watch_.reset();
    write_watch_.reset();
    socket_.reset();
    input_.clear();
    output_.clear();
    replies_.clear();
    // The timer uses the pause just printed; the doubling below counts for the next failure, and
    // connect_now sets it back to 1.
    retry_ = SourceId(g_timeout_add_seconds(retry_seconds_, &SwayIpcClient::on_retry, this));
    retry_seconds_ = std::min(retry_seconds_ * 2, MAX_RETRY_SECONDS);
}

gboolean SwayIpcClient::on_retry(gpointer self) {
    auto* client = static_cast<SwayIpcClient*>(self);
    // Returning G_SOURCE_REMOVE ends this timer, so its id is let go first; lose_connection may
    // store a new timer in retry_ before that return.
    client->retry_.forget();
    if (!client->connect_now()) {
        client->lose_connection(std::string("cannot connect: ") + std::strerror(errno));
    }
    return G_SOURCE_REMOVE;
}

} // namespace zentrivo::linux_desktop
