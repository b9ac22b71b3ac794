#pragma once

#include <string>
#include <string_view>

#include "app/app_handle.h"
#include "platform/application_host.h"
#include "platform/platform.h"

namespace zentrivo {

// The process entry of every platform's main: single instance, services, setup, event loop.
// Answers the process's exit status.
int run_application(ApplicationHost& host, Platform platform);

// The same with a context the caller owns, for a host that reads the runtime flags from outside
// the program (the sim platform's state report).
int run_application(ApplicationHost& host, AppContext& context);

// What the process reports when the shell could not build the application.
std::string build_failure_message(std::string_view error);

} // namespace zentrivo
