#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

#include "platform/common/main_thread_check.h"
#include "platform/common/main_thread_mailbox.h"
#include "platform/geometry.h"
#include "platform/hook_request.h"
#include "platform/image.h"
#include "platform/status.h"
#include "platform/window_definition.h"

namespace zentrivo {

// What a close handler decides for a user's request to close a window.
enum class CloseDecision { allow, refuse };

// The webview window shell: page windows found by label, the event bus to the pages, the main
// thread's task queue and the exit request.
//
// One thread rule: every method runs on the main thread (the thread that made the shell and runs
// its event loop) and takes effect synchronously, except `post_to_main`, which is what other
// threads use. The public methods check the rule (in Debug builds) and then call the platform's
// `do_` method of the same name, so a platform implements only the work.
// Operations on a label that names no window fail with the shell's own error text; callers that
// need a specific text ("overlay window missing") check `has_window` first.
class WindowShell {
public:
    virtual ~WindowShell() = default;

    bool has_window(std::string_view label) {
        main_thread_.require("has_window");
        return do_has_window(label);
    }
    Status create_window(const WindowDefinition& definition) {
        main_thread_.require("create_window");
        return do_create_window(definition);
    }

    Status show(std::string_view label) {
        main_thread_.require("show");
        return do_show(label);
    }
    Status hide(std::string_view label) {
        main_thread_.require("hide");
        return do_hide(label);
    }
    Status unminimize(std::string_view label) {
        main_thread_.require("unminimize");
        return do_unminimize(label);
    }
    Status set_focus(std::string_view label) {
        main_thread_.require("set_focus");
        return do_set_focus(label);
    }
    Status set_icon(std::string_view label, const Image& icon) {
        main_thread_.require("set_icon");
        return do_set_icon(label, icon);
    }
    // What the main thread last made of the window.
    Result<bool> is_visible(std::string_view label) {
        main_thread_.require("is_visible");
        return do_is_visible(label);
    }

    // Overlay styling: never take the focus, let the pointer through, stay above every
    // always-on-top window without activation, no show/hide animation.
    Status set_focusable(std::string_view label, bool focusable) {
        main_thread_.require("set_focusable");
        return do_set_focusable(label, focusable);
    }
    Status set_ignore_cursor_events(std::string_view label, bool ignore) {
        main_thread_.require("set_ignore_cursor_events");
        return do_set_ignore_cursor_events(label, ignore);
    }
    Status raise_topmost_without_activation(std::string_view label) {
        main_thread_.require("raise_topmost_without_activation");
        return do_raise_topmost_without_activation(label);
    }
    Status disable_transitions(std::string_view label) {
        main_thread_.require("disable_transitions");
        return do_disable_transitions(label);
    }

    // Physical pixels. The size is the inner (client) size.
    Result<Point> outer_position(std::string_view label) {
        main_thread_.require("outer_position");
        return do_outer_position(label);
    }
    Result<Size> inner_size(std::string_view label) {
        main_thread_.require("inner_size");
        return do_inner_size(label);
    }
    Status set_position(std::string_view label, Point position) {
        main_thread_.require("set_position");
        return do_set_position(label, position);
    }
    Status set_size(std::string_view label, Size size) {
        main_thread_.require("set_size");
        return do_set_size(label, size);
    }

    // The handler is called on the main thread for every close request of that window.
    void set_close_handler(std::string_view label, std::function<CloseDecision()> handler) {
        main_thread_.require("set_close_handler");
        do_set_close_handler(label, std::move(handler));
    }

    // Broadcast an event to every page; `payload_json` is one serialised JSON value. Delivery
    // is asynchronous, in the order it was sent.
    Status emit(std::string_view event, std::string_view payload_json) {
        main_thread_.require("emit");
        return do_emit(event, payload_json);
    }

    // Asks the event loop to end with this status; the exit run events follow.
    void request_exit(int code) {
        main_thread_.require("request_exit");
        do_request_exit(code);
    }

    // Any thread: runs the task on the main thread later, in posting order. The keyboard hook,
    // which must not allocate, posts through the program's `MainThreadMailbox` instead.
    void post_to_main(std::function<void()> task) { do_post_to_main(std::move(task)); }

protected:
    // Made on the main thread. The shell drains `mailbox`, the program's one mailbox.
    explicit WindowShell(MainThreadMailbox& mailbox);
    // For a shell that passes everything to another shell, which drains the mailbox.
    WindowShell() = default;

    // For a platform's own main-thread methods beyond this interface.
    void require_main_thread(const char* operation) const { main_thread_.require(operation); }

    virtual bool do_has_window(std::string_view label) = 0;
    virtual Status do_create_window(const WindowDefinition& definition) = 0;
    virtual Status do_show(std::string_view label) = 0;
    virtual Status do_hide(std::string_view label) = 0;
    virtual Status do_unminimize(std::string_view label) = 0;
    virtual Status do_set_focus(std::string_view label) = 0;
    virtual Status do_set_icon(std::string_view label, const Image& icon) = 0;
    virtual Result<bool> do_is_visible(std::string_view label) = 0;
    virtual Status do_set_focusable(std::string_view label, bool focusable) = 0;
    virtual Status do_set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
    virtual Status do_raise_topmost_without_activation(std::string_view label) = 0;
    virtual Status do_disable_transitions(std::string_view label) = 0;
    virtual Result<Point> do_outer_position(std::string_view label) = 0;
    virtual Result<Size> do_inner_size(std::string_view label) = 0;
    virtual Status do_set_position(std::string_view label, Point position) = 0;
    virtual Status do_set_size(std::string_view label, Size size) = 0;
    virtual void do_set_close_handler(std::string_view label,
                                      std::function<CloseDecision()> handler) = 0;
    virtual Status do_emit(std::string_view event, std::string_view payload_json) = 0;
    virtual void do_request_exit(int code) = 0;
    // By default the task waits in the shell's own queue, which `drain_mailbox` empties after
    // the mailbox, woken by the same wake-up.
    virtual void do_post_to_main(std::function<void()> task);

    // The mailbox's one part that is the platform's: have the main thread call `drain_mailbox`
    // soon (a posted message, a GLib source made ready, a flag the sim's driver serves). Called
    // from a posting thread; must neither allocate nor block. The first record after a drain
    // asks for it once.
    virtual void wake_main_thread() noexcept = 0;
    // Main thread, once woken: each event reaches `deliver_posted_event` and each request
    // `run_posted_request`, in posting order, and dropped events are reported; then the posted
    // tasks run, those they post included.
    void drain_mailbox();
    // By default the event goes to the pages.
    virtual void deliver_posted_event(std::string_view event, std::string_view payload_json);
    // By default the program's action runs at once.
    virtual void run_posted_request(HookRequest request);
    // Where the shell's own diagnostics go, one line ending in a newline: standard error unless
    // the platform has a better place.
    virtual void write_diagnostic(std::string_view line);

private:
    void report_dropped_events(std::uint64_t dropped);
    void run_posted_tasks();

    MainThreadCheck main_thread_;
    MainThreadMailbox* mailbox_ = nullptr;
    std::mutex tasks_mutex_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace zentrivo
