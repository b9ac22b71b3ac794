#pragma once

#include <deque>
#include <functional>
#include <glib.h>
#include <mutex>
#include <thread>

namespace zentrivo::linux_desktop {

// Work handed to the GTK main thread from any thread, run in posting order. One idle source
// drains the whole queue, so tasks of one sender never overtake each other.
class MainThreadQueue {
public:
    // The constructing thread is the main thread.
    MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;
    ~MainThreadQueue();

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
    void post(std::function<void()> task);

private:
    static gboolean drain(gpointer self);

    std::thread::id main_thread_;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    guint source_ = 0;
};

} // namespace zentrivo::linux_desktop
