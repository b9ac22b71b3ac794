#pragma once

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zentrivo {

// The thread rule of the window shells, checked: every window operation runs on the thread
// that made the shell, the one that runs its event loop. A call from any other thread stops a
// Debug build at once with the operation's name; a Release build checks nothing.
class MainThreadCheck {
public:
    MainThreadCheck() : main_thread_(std::this_thread::get_id()) {}

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

    void require(const char* operation) const {
#ifndef NDEBUG
        if (!on_main_thread()) {
            fail(operation);
        }
#else
        (void)operation;
#endif
    }

private:
    // In the header, so that every caller of a checked interface links without the platform's
    // own library.
    [[noreturn]] static void fail(const char* operation) {
        std::fprintf(stderr, "window shell: %s called off the main thread\n", operation);
        std::fflush(stderr);
        std::abort();
    }

    std::thread::id main_thread_;
};

} // namespace zentrivo
