#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/linux/glib_handles.h"
#include "platform/linux/wayland/sway_ipc_message.h"
#include "platform/posix/file_descriptor.h"

namespace zentrivo::linux_desktop {

// A connection to sway's IPC socket, served by the GLib main loop: nothing blocks the UI thread
// (the socket is non-blocking and what cannot be written at once waits for the socket to take
// it). Lost, it is made again after a growing pause, and `on_connected` runs again so that the
// owner subscribes and binds anew. Main thread only.
class SwayIpcClient {
public:
    using EventHandler = std::function<void(const SwayIpcMessage& event)>;
    using ReplyHandler = std::function<void(const std::string& payload)>;

    SwayIpcClient(std::filesystem::path socket_path, std::function<void()> on_connected,
                  EventHandler on_event);
    SwayIpcClient(const SwayIpcClient&) = delete;
    SwayIpcClient& operator=(const SwayIpcClient&) = delete;

    // Connects now; on failure tries again later. Returns whether it is connected.
    bool start();
    bool connected() const { return socket_.valid(); }
    // Sends one message; `on_reply` gets sway's answer (never called if the connection goes
    // first). False when not connected.
    bool send(std::uint32_t type, std::string_view payload, ReplyHandler on_reply = {});

private:
    static gboolean on_readable(gint fd, GIOCondition condition, gpointer self);
    static gboolean on_writable(gint fd, GIOCondition condition, gpointer self);
    static gboolean on_retry(gpointer self);
    bool connect_now();
    void read_available();
    void flush_output();
    void lose_connection(const std::string& why);

    std::filesystem::path socket_path_;
    std::function<void()> on_connected_;
    EventHandler on_event_;
    posix::FileDescriptor socket_;
    SourceId read_watch_;
    SourceId write_watch_;
    SourceId retry_;
    guint retry_seconds_ = 1;
    std::string input_;
    std::string output_;
    std::deque<ReplyHandler> replies_;
};

} // namespace zentrivo::linux_desktop
