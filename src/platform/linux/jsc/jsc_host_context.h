#pragma once

#include <functional>
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/glib_handles.h"

namespace zentrivo::linux_desktop {

// A JavaScriptCore context of the program's own (no web view, no process), with what a page's
// script expects of its window, each served from the GLib main loop of the thread that made it:
//   window                         the global object itself;
//   setTimeout / clearTimeout      GLib timeouts (extra arguments are not passed on);
//   requestAnimationFrame / cancelAnimationFrame
//                                  the frames of a widget's GdkFrameClock, asked for only while a
//                                  callback waits, so an idle context costs no wake-up;
//   performance.now                milliseconds of the monotonic clock the frame times use;
//   console.error                  standard error, with an error's message and stack.
// Every call into the script goes through `check`: an exception it ended with is handed to the
// fault handler with its message and stack, and cleared. Dropping the context drops its pending
// timers and frames.
class JscHostContext {
public:
    // What a call into the script ended with, for the owner to report and recover from.
    using FaultHandler = std::function<void(const std::string& message, const std::string& stack)>;

    // `frame_widget` (realized, outliving the context) paces the frames.
    JscHostContext(GtkWidget* frame_widget, FaultHandler on_fault);
    JscHostContext(const JscHostContext&) = delete;
    JscHostContext& operator=(const JscHostContext&) = delete;
    ~JscHostContext();

    JSCContext* context() const { return context_.get(); }

    // Evaluates a script as a classic script; null after an exception (reported).
    GObjectPtr<JSCValue> evaluate(std::string_view script, const char* uri);
    // Defines a global property.
    void set_global(const char* name, JSCValue* value);
    // Reports and clears the exception the last call into the script ended with; false if there
    // was one.
    bool check();

    // Milliseconds since the context was made, as performance.now() tells them.
    double now_ms() const;

private:
    struct Timer {
        SourceId source;
        GObjectPtr<JSCValue> callback;
    };
    struct TimerTag {
        JscHostContext* context;
        int id;
    };

    static int set_timeout(GPtrArray* arguments, gpointer self);
    static void clear_timeout(double id, gpointer self);
    static gboolean on_timer(gpointer tag);
    static int request_frame(JSCValue* callback, gpointer self);
    static void cancel_frame(double id, gpointer self);
    static void on_frame_update(GdkFrameClock* clock, gpointer self);
    static double performance_now(gpointer self);
    static void console_error(GPtrArray* arguments, gpointer self);

    void define_host_globals();
    void define_function(JSCValue* holder, const char* name, JSCValue* function);
    // Starts the frame clock's updates while a frame callback waits, and stops them after.
    void want_frames(bool wanted);
    void run_frame(GdkFrameClock* clock);

    GtkWidget* frame_widget_;
    FaultHandler on_fault_;
    GObjectPtr<JSCContext> context_;
    gint64 origin_us_;
    int next_timer_ = 1;
    std::map<int, Timer> timers_;
    int next_frame_ = 1;
    std::vector<std::pair<int, GObjectPtr<JSCValue>>> frames_;
    // The clock whose updates were begun, and its update signal.
    GObjectPtr<GdkFrameClock> updating_;
    std::unique_ptr<SignalConnection> update_signal_;
};

} // namespace zentrivo::linux_desktop
