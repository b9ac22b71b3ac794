/*
 * Brings work from other threads to the main thread by two routes: the mailbox, which carries
 * events and hook requests, and a mutex-guarded queue of tasks. Either route wakes the main thread
 * through wake_main_thread, and drain_mailbox then empties the mailbox before it runs the queued
 * tasks.
 */
#include "platform/window_shell.h"

#include <cstdio>
#include <string>

namespace zentrivo {

WindowShell::WindowShell(MainThreadMailbox& mailbox) : mailbox_(&mailbox) {
    // No other thread posts before the shell is made, so the wake-up never meets a shell that is
    // still being built.
    mailbox.set_wake_up(
        [](void* shell) noexcept { static_cast<WindowShell*>(shell)->wake_main_thread(); }, this);
}

void WindowShell::drain_mailbox() {
    require_main_thread("drain_mailbox");
    // The task queue belongs to the shell, so it is served even without a mailbox.
    if (mailbox_ == nullptr) {
        run_posted_tasks();
        return;
    }
    class ToShell final : public MainThreadMailbox::Receiver {
    public:
        explicit ToShell(WindowShell& shell) : shell_(shell) {}
        void deliver_event(std::string_view event, std::string_view payload_json) override {
            shell_.deliver_posted_event(event, payload_json);
        }
        void run_request(HookRequest request) override { shell_.run_posted_request(request); }

    private:
        WindowShell& shell_;
    };
    ToShell receiver(*this);
    if (const std::uint64_t dropped = mailbox_->drain(receiver); dropped != 0) {
        report_dropped_events(dropped);
    }
    run_posted_tasks();
}

void WindowShell::do_post_to_main(std::function<void()> task) {
    {
        std::lock_guard lock(tasks_mutex_);
        tasks_.push_back(std::move(task));
    }
    // Woken only after the task is queued and the lock released, so the drain that follows can
    // find it.
    wake_main_thread();
}

void WindowShell::run_posted_tasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(tasks_mutex_);
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs outside the lock, so a task may post another without blocking on tasks_mutex_; this
        // loop then runs that one too, in posting order.
        task();
    }
}

void WindowShell::deliver_posted_event(std::string_view event, std::string_view payload_json) {
    (void)emit(event, payload_json);
}

void WindowShell::run_posted_request(HookRequest request) {
    if (mailbox_ != nullptr) {
        mailbox_->run(request);
    }
}

void WindowShell::report_dropped_events(std::uint64_t dropped) {
    write_diagnostic("Zentrivo: " + std::to_string(dropped) +
                     " page events were dropped: the main thread fell behind\n");
}

void WindowShell::write_diagnostic(std::string_view line) {
    // The length is passed because a string_view need not end in a null character.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace zentrivo
