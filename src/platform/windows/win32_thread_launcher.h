#pragma once

#include "platform/threads.h"

namespace zentrivo::windows {

// Detached threads made with CreateThread, named for debuggers where the system can name them.
class Win32ThreadLauncher final : public ThreadLauncher {
public:
    Status start_detached(const std::string& name, std::function<void()> body) override;
};

} // namespace zentrivo::windows
