#pragma once

#include "platform/application_host.h"
#include "platform/platform.h"

namespace zentrivo {

// The process entry of every platform's main: single instance, services, setup, event loop.
// Answers the process's exit status.
int run_application(ApplicationHost& host, Platform platform);

} // namespace zentrivo
