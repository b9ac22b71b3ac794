#pragma once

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
    [[noreturn]] static void fail(const char* operation);

    std::thread::id main_thread_;
};

} // namespace zentrivo
