#pragma once

#include <functional>
#include <string>

#include "platform/status.h"

namespace zentrivo {

class ThreadLauncher {
public:
    virtual ~ThreadLauncher() = default;
    // Starts a named thread running `body` and detaches it at once. Fails with the operating
    // system's text when no thread can be created.
    virtual Status start_detached(const std::string& name, std::function<void()> body) = 0;
};

} // namespace zentrivo
