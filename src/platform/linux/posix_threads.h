#pragma once

#include "platform/threads.h"

namespace zentrivo::linux_desktop {

class PosixThreads final : public ThreadLauncher {
public:
    Status start_detached(const std::string& name, std::function<void()> body) override;
};

// The kernel keeps at most 15 bytes of a thread's name; longer names are cut, not refused.
std::string kernel_thread_name(const std::string& name);

} // namespace zentrivo::linux_desktop
