#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/glib_handles.h"
#include "platform/linux/single_instance_message.h"
#include "platform/posix/file_descriptor.h"
#include "platform/status.h"

namespace zentrivo::linux_desktop {

// One running copy per user and identifier. The first copy holds an exclusive lock on a file
// and listens on a Unix socket beside it; a later copy finds the lock taken, sends its working
// folder and arguments through the socket and ends. The kernel drops the lock of a copy that
// dies however it dies, so the next start recovers even after kill -9.
class SingleInstance {
public:
    // What a later copy, or zentrivo-activate, handed over.
    using Handover = linux_desktop::Handover;

    explicit SingleInstance(std::vector<std::string> arguments);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another copy runs and has taken this copy's arguments: this copy must end. Also
    // true, with a message on standard error, when that copy holds the lock but never answers.
    bool hand_over_to_running_copy(std::string_view identifier);

    // In the running copy: calls `on_handover` on the main thread for every later copy.
    void watch(std::function<void(const Handover&)> on_handover);

private:
    static gboolean on_connection(gint fd, GIOCondition condition, gpointer self);
    void serve_one_connection();
    bool send_to_running_copy(const std::filesystem::path& socket_path);

    std::vector<std::string> arguments_;
    posix::FileDescriptor lock_;
    posix::FileDescriptor listener_;
    SourceId watch_;
    std::function<void(const Handover&)> on_handover_;
};

} // namespace zentrivo::linux_desktop
