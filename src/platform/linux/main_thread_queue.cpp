/*
 * Tasks from other threads queue up under one mutex, and a single idle source, added only while
 * source_ is 0, runs them on the main loop until none are left.
 */
#include "platform/linux/main_thread_queue.h"

namespace zentrivo::linux_desktop {

MainThreadQueue::MainThreadQueue() : main_thread_(std::this_thread::get_id()) {}

MainThreadQueue::~MainThreadQueue() {
    std::lock_guard lock(mutex_);
    if (source_ != 0) {
        g_source_remove(source_);
    }
}

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (source_ == 0) {
        // Default priority: ahead of redraws, so a key that opens the overlay is served first.
        source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &MainThreadQueue::drain, this, nullptr);
    }
}

gboolean MainThreadQueue::drain(gpointer self) {
    auto* queue = static_cast<MainThreadQueue*>(self);
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(queue->mutex_);
            if (queue->tasks_.empty()) {
                // Reset under the same lock that saw the queue empty: a post comes either before
                // this check or starts a new source.
                queue->source_ = 0;
                return G_SOURCE_REMOVE;
            }
            task = std::move(queue->tasks_.front());
            queue->tasks_.pop_front();
        }
        // Runs with the mutex released, so a task may itself call post().
        task();
    }
}

} // namespace zentrivo::linux_desktop
