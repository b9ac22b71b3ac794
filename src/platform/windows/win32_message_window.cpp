/*
 * Runs a message-only window whose incoming messages are looked up by number in a handler table
 * filled through `on`. Work from other threads goes into a mutex-guarded queue, and a posted
 * message wakes the window's thread to run it. The handler for that wake-up is installed by the
 * constructor itself, so `post` works as soon as construction ends.
 */
#include "platform/windows/win32_message_window.h"

#include <stdexcept>
#include <utility>

namespace zentrivo::windows {
namespace {

void register_class_once() {
    static const ATOM atom = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = MessageWindow::CLASS_NAME;
        // The result is not checked here: without a class, CreateWindowExW fails and the
        // constructor throws.
        return RegisterClassExW(&window_class);
    }();
    (void)atom;
}

} // namespace

MessageWindow::MessageWindow() {
    register_class_once();
    window_.reset(CreateWindowExW(0, CLASS_NAME, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    if (!window_) {
        throw std::runtime_error("Unable to create the main message window");
    }
    // The pointer goes in before the procedure is swapped, so `procedure` finds its object from
    // its first message on. Messages sent during creation went to DefWindowProcW, the class's own
    // procedure.
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
    on(WM_ZENTRIVO_RUN_TASKS, [this](WPARAM, LPARAM) -> std::optional<LRESULT> {
        run_posted_tasks();
        return 0;
    });
}

void MessageWindow::on(UINT message, Handler handler) {
    // A second handler for the same message replaces the first.
    handlers_[message] = std::move(handler);
}

void MessageWindow::post(std::function<void()> task) {
    bool was_empty = false;
    {
        std::lock_guard lock(tasks_mutex_);
        was_empty = tasks_.empty();
        tasks_.push_back(std::move(task));
    }
    // One wake-up per batch: the queue drains completely each time the message is handled.
    if (was_empty) {
        PostMessageW(window_.get(), WM_ZENTRIVO_RUN_TASKS, 0, 0);
    }
}

void MessageWindow::run_posted_tasks() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(tasks_mutex_);
        // Taking the whole queue lets tasks run without the lock. A task may therefore call `post`
        // itself: it finds the queue empty and posts a fresh wake-up.
        batch.swap(tasks_);
    }
    for (auto& task : batch) {
        task();
    }
}

LRESULT CALLBACK MessageWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        if (const auto found = self->handlers_.find(message); found != self->handlers_.end()) {
            if (const auto answer = found->second(wparam, lparam)) {
                return *answer;
            }
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace zentrivo::windows
