/*
 * Writes the offending operation's name to stderr, flushes it, then aborts the process.
 */
#include "platform/common/main_thread_check.h"

#include <cstdio>
#include <cstdlib>

namespace zentrivo {

void MainThreadCheck::fail(const char* operation) {
    std::fprintf(stderr, "window shell: %s called off the main thread\n", operation);
    std::fflush(stderr);
    std::abort();
}

} // namespace zentrivo
