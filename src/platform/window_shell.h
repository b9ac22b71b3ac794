#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/main_thread_request.h"
#include "platform/status.h"
#include "platform/window_definition.h"

namespace zentrivo {

// What a close handler decides for a user's request to close a window.
enum class CloseDecision { allow, refuse };

// The webview window shell: page windows found by label, monitor and pointer queries, the event
// bus to the pages, the main thread's task queue and the exit request.
//
// One thread rule: every method runs on the main thread (the thread that runs the shell's event
// loop) and takes effect synchronously, except the three posting methods at the end, which are
// what other threads use. Each shell checks the rule in Debug builds.
// Operations on a label that names no window fail with the shell's own error text; callers that
// need a specific text ("overlay window missing") check `has_window` first.
class WindowShell {
public:
    virtual ~WindowShell() = default;

    virtual bool has_window(std::string_view label) = 0;
    virtual Status create_window(const WindowDefinition& definition) = 0;

    virtual Status show(std::string_view label) = 0;
    virtual Status hide(std::string_view label) = 0;
    virtual Status unminimize(std::string_view label) = 0;
    virtual Status set_focus(std::string_view label) = 0;
    virtual Status set_icon(std::string_view label, const Image& icon) = 0;
    // What the main thread last made of the window.
    virtual Result<bool> is_visible(std::string_view label) = 0;

    // Overlay styling: never take the focus, let the pointer through, stay above every
    // always-on-top window without activation, no show/hide animation.
    virtual Status set_focusable(std::string_view label, bool focusable) = 0;
    virtual Status set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
    virtual Status raise_topmost_without_activation(std::string_view label) = 0;
    virtual Status disable_transitions(std::string_view label) = 0;

    // Physical pixels. The size is the inner (client) size.
    virtual Result<Point> outer_position(std::string_view label) = 0;
    virtual Result<Size> inner_size(std::string_view label) = 0;
    virtual Status set_position(std::string_view label, Point position) = 0;
    virtual Status set_size(std::string_view label, Size size) = 0;

    // The handler is called on the main thread for every close request of that window.
    virtual void set_close_handler(std::string_view label,
                                   std::function<CloseDecision()> handler) = 0;

    virtual Result<PointF> cursor_position() = 0;
    // The monitor whose rectangle contains the point (coordinates truncated and saturated to
    // 32 bits), never the nearest one.
    virtual Result<std::optional<Monitor>> monitor_from_point(PointF point) = 0;
    virtual Result<std::optional<Monitor>> primary_monitor() = 0;
    virtual Result<std::vector<Monitor>> available_monitors() = 0;

    // Broadcast an event to every page; `payload_json` is one serialised JSON value. Delivery
    // is asynchronous, in the order it was sent.
    virtual Status emit(std::string_view event, std::string_view payload_json) = 0;

    // Asks the event loop to end with this status; the exit run events follow.
    virtual void request_exit(int code) = 0;

    // The posting methods, callable from any thread.

    // Runs the task on the main thread later, in posting order.
    virtual void post_to_main(std::function<void()> task) = 0;
    // `emit` from another thread without allocating or waiting, for the keyboard hook: the event
    // is copied into a fixed-size queue and the main thread is woken once per burst. Events of
    // one sender arrive in order, also with its requests. False when the event was dropped (the
    // queue is full because the main thread fell behind, or the texts do not fit a record); the
    // shell counts and reports each drop.
    virtual bool post_event(std::string_view event, std::string_view payload_json) noexcept = 0;
    // Runs the request on the main thread later, in order with the sender's events; nothing is
    // allocated unless the queue is full, and the request is never lost.
    virtual void post_request(const MainThreadRequest& request) noexcept = 0;
};

} // namespace zentrivo
