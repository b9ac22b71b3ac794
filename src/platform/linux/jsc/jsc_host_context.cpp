/*
 * Gives a script running without a web view the few browser globals it needs and drives them from
 * GLib. The constructor makes the context and binds the globals to static callbacks that get the
 * host back through a raw `this`, so the host must outlive every call from the script. setTimeout
 * and requestAnimationFrame store the script's function in `timers_` or `frames_`; a GLib timeout
 * or the frame clock later calls it and then `check`. `evaluate` ends in `check` too, which is
 * where exceptions leave for the fault handler. Timer and frame times share one zero,
 * `origin_us_`.
 */
#include "platform/linux/jsc/jsc_host_context.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <webkit2/webkit2.h>

namespace zentrivo::linux_desktop {
namespace {

// What console.error prints of one argument: an error's message and stack, else its text.
std::string describe(JSCValue* value) {
    // Only a value with a `stack` is printed as an error; a plain object, a string or a number
    // falls through to its ordinary text below.
    if (jsc_value_is_object(value) && jsc_value_object_has_property(value, "stack")) {
        GObjectPtr<JSCValue> message(jsc_value_object_get_property(value, "message"));
        GObjectPtr<JSCValue> stack(jsc_value_object_get_property(value, "stack"));
        GCharPtr message_text(jsc_value_to_string(message.get()));
        GCharPtr stack_text(jsc_value_to_string(stack.get()));
        return std::string(message_text ? message_text.get() : "") + "\n" +
               (stack_text ? stack_text.get() : "");
    }
    GCharPtr text(jsc_value_to_string(value));
    return text ? text.get() : "";
}

// A delay as the browsers take it: missing, negative or not a number is none, and a delay
// longer than a 32-bit count of milliseconds is cut to that.
guint delay_ms(double delay) {
    // Infinity passes the first test as not finite but still means the longest wait, so it gives
    // 2147483647; NaN, -5 and 0 all give 0.
    if (!std::isfinite(delay) || delay <= 0) {
        return std::isinf(delay) && delay > 0 ? std::numeric_limits<std::int32_t>::max() : 0;
    }
    // The cut comes before the cast, which keeps the conversion in range: 16.7 becomes 16, and
    // 3000000000 becomes 2147483647.
    return static_cast<guint>(std::min<double>(delay, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

JscHostContext::JscHostContext(GtkWidget* frame_widget, FaultHandler on_fault)
    : frame_widget_(frame_widget), on_fault_(std::move(on_fault)),
      origin_us_(g_get_monotonic_time()) {
    // WebKit must set up JavaScriptCore itself, before any other user of it in the process: a
    // context made before the first WebKitWebContext leaves every web view created afterwards
    // without a single load event (WebKitGTK 2.50). The default web context starts no process
    // of its own, so making sure it exists costs nothing.
    (void)webkit_web_context_get_default();
    context_.reset(jsc_context_new());
    define_host_globals();
}

JscHostContext::~JscHostContext() {
    // The update handler holds a raw `this`, so it is disconnected and the clock released first.
    // The script's functions are then dropped while `context_` still stands.
    want_frames(false);
    frames_.clear();
    timers_.clear();
}

// Takes over the caller's reference to `function`: the holder keeps its own, and the unref drops
// the one that creating it returned. Pass a newly made function here, not a borrowed one.
void JscHostContext::define_function(JSCValue* holder, const char* name, JSCValue* function) {
    jsc_value_object_set_property(holder, name, function);
    g_object_unref(function);
}

void JscHostContext::define_host_globals() {
    JSCContext* context = context_.get();
    GObjectPtr<JSCValue> global(jsc_context_get_global_object(context));
    jsc_value_object_set_property(global.get(), "window", global.get());
    // Variadic, because scripts call setTimeout with or without a delay; set_timeout reads the
    // count itself.
    define_function(global.get(), "setTimeout",
                    jsc_value_new_function_variadic(context, "setTimeout",
                                                    G_CALLBACK(&JscHostContext::set_timeout), this,
                                                    nullptr, G_TYPE_INT));
    define_function(global.get(), "clearTimeout",
                    jsc_value_new_function(context, "clearTimeout",
                                           G_CALLBACK(&JscHostContext::clear_timeout), this,
                                           nullptr, G_TYPE_NONE, 1, G_TYPE_DOUBLE));
    // The argument arrives as a plain JSCValue, so request_frame can test that it is a function
    // before keeping it.
    define_function(global.get(), "requestAnimationFrame",
                    jsc_value_new_function(context, "requestAnimationFrame",
                                           G_CALLBACK(&JscHostContext::request_frame), this,
                                           nullptr, G_TYPE_INT, 1, JSC_TYPE_VALUE));
    define_function(global.get(), "cancelAnimationFrame",
                    jsc_value_new_function(context, "cancelAnimationFrame",
                                           G_CALLBACK(&JscHostContext::cancel_frame), this, nullptr,
                                           G_TYPE_NONE, 1, G_TYPE_DOUBLE));
    GObjectPtr<JSCValue> performance(jsc_value_new_object(context, nullptr, nullptr));
    define_function(performance.get(), "now",
                    jsc_value_new_function(context, "now",
                                           G_CALLBACK(&JscHostContext::performance_now), this,
                                           nullptr, G_TYPE_DOUBLE, 0));
    jsc_value_object_set_property(global.get(), "performance", performance.get());
    GObjectPtr<JSCValue> console(jsc_value_new_object(context, nullptr, nullptr));
    define_function(console.get(), "error",
                    jsc_value_new_function_variadic(context, "error",
                                                    G_CALLBACK(&JscHostContext::console_error),
                                                    this, nullptr, G_TYPE_NONE));
    jsc_value_object_set_property(global.get(), "console", console.get());
}

// The length is passed along, so `script` needs no terminating null. Lines count from 1, which is
// what the positions in fault reports refer to. When the script throws, the fault handler has
// already run by the time null is returned.
GObjectPtr<JSCValue> JscHostContext::evaluate(std::string_view script, const char* uri) {
    GObjectPtr<JSCValue> value(jsc_context_evaluate_with_source_uri(
        context_.get(), script.data(), static_cast<gssize>(script.size()), uri, 1));
    if (!check()) {
        return nullptr;
    }
    return value;
}

void JscHostContext::set_global(const char* name, JSCValue* value) {
    jsc_context_set_value(context_.get(), name, value);
}

bool JscHostContext::check() {
    JSCException* exception = jsc_context_get_exception(context_.get());
    if (exception == nullptr) {
        return true;
    }
    const char* message = jsc_exception_get_message(exception);
    const char* stack = jsc_exception_get_backtrace_string(exception);
    // Copied now because the texts belong to the exception, which clearing the context can free.
    const std::string message_text = message != nullptr ? message : "";
    std::string stack_text = stack != nullptr ? stack : "";
    if (const char* source = jsc_exception_get_source_uri(exception); source != nullptr) {
        if (!stack_text.empty()) {
            stack_text.push_back('\n');
        }
        stack_text.append("at ").append(source).push_back(':');
        stack_text.append(std::to_string(jsc_exception_get_line_number(exception))).push_back(':');
        stack_text.append(std::to_string(jsc_exception_get_column_number(exception)));
    }
    // Cleared before the handler runs, so a handler that calls into the context does not meet the
    // same exception again.
    jsc_context_clear_exception(context_.get());
    if (on_fault_) {
        on_fault_(message_text, stack_text);
    }
    return false;
}

double JscHostContext::now_ms() const {
    // GLib counts in microseconds: 1500 since the origin reads as 1.5.
    return static_cast<double>(g_get_monotonic_time() - origin_us_) / 1000.0;
}

int JscHostContext::set_timeout(GPtrArray* arguments, gpointer self) {
    auto* host = static_cast<JscHostContext*>(self);
    // Ids start at 1, so the 0 returned for a refused call names no timer, and clearing it does
    // nothing.
    if (arguments == nullptr || arguments->len == 0) {
        return 0;
    }
    auto* callback = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
    // Only functions: a text to evaluate later, as browsers also take, is refused.
    if (!jsc_value_is_function(callback)) {
        return 0;
    }
    double delay = 0;
    if (arguments->len > 1) {
        auto* value = static_cast<JSCValue*>(g_ptr_array_index(arguments, 1));
        delay = jsc_value_is_number(value) ? jsc_value_to_double(value) : 0;
    }
    const int id = host->next_timer_++;
    // The GLib source owns the tag and frees it through the destroy notify below, whether the
    // timer fires or is removed early; on_timer must not delete it.
    auto* tag = new TimerTag{host, id};
    Timer& timer = host->timers_[id];
    // The argument array only lends the function, so a reference of our own keeps it alive until
    // the timer fires or is cleared.
    timer.callback.reset(JSC_VALUE(g_object_ref(callback)));
    timer.source = SourceId(
        g_timeout_add_full(G_PRIORITY_DEFAULT, delay_ms(delay), &JscHostContext::on_timer, tag,
                           [](gpointer data) { delete static_cast<TimerTag*>(data); }));
    return id;
}

void JscHostContext::clear_timeout(double id, gpointer self) {
    auto* host = static_cast<JscHostContext*>(self);
    // clearTimeout(undefined) arrives as NaN, which has no int value, so it is dropped before the
    // cast. An id that has fired or was never given erases nothing.
    if (std::isfinite(id)) {
        host->timers_.erase(static_cast<int>(id));
    }
}

gboolean JscHostContext::on_timer(gpointer data) {
    const auto* tag = static_cast<const TimerTag*>(data);
    JscHostContext* host = tag->context;
    const auto found = host->timers_.find(tag->id);
    if (found == host->timers_.end()) {
        return G_SOURCE_REMOVE;
    }
    // GLib removes the source as this returns; the tag goes with it.
    found->second.source.forget();
    // The function is moved out and the entry erased before the call, so the script may clear this
    // id or set new timers without touching an entry in use. The local reference keeps the
    // function alive while it runs.
    const GObjectPtr<JSCValue> callback = std::move(found->second.callback);
    host->timers_.erase(found);
    GObjectPtr<JSCValue> result(jsc_value_function_call(callback.get(), G_TYPE_NONE));
    host->check();
    return G_SOURCE_REMOVE;
}

int JscHostContext::request_frame(JSCValue* callback, gpointer self) {
    auto* host = static_cast<JscHostContext*>(self);
    if (callback == nullptr || !jsc_value_is_function(callback)) {
        return 0;
    }
    const int id = host->next_frame_++;
    host->frames_.emplace_back(id, GObjectPtr<JSCValue>(JSC_VALUE(g_object_ref(callback))));
    // Asked on every request, since the clock may be idle or the widget may have got another one;
    // with the same clock already updating this returns at once.
    host->want_frames(true);
    return id;
}

void JscHostContext::cancel_frame(double id, gpointer self) {
    auto* host = static_cast<JscHostContext*>(self);
    // The id is compared as a double, so 3 matches frame 3 while 3.5 and NaN match nothing. If
    // this empties the list, the clock runs until its next update, where run_frame stops it.
    std::erase_if(host->frames_, [id](const auto& frame) { return frame.first == id; });
}

void JscHostContext::want_frames(bool wanted) {
    // Null stands for "no updates", so one comparison covers starting, stopping and moving to
    // another clock. Begin and end calls must stay balanced on each clock, hence the early return
    // when nothing changes.
    GdkFrameClock* clock = wanted ? gtk_widget_get_frame_clock(frame_widget_) : nullptr;
    if (clock == updating_.get()) {
        return;
    }
    if (updating_) {
        update_signal_.reset();
        gdk_frame_clock_end_updating(updating_.get());
        updating_.reset();
    }
    // An unrealized widget has no clock: the callbacks wait until frames are asked for again.
    if (clock != nullptr) {
        // Our own reference makes sure that the later end_updating reaches the clock that was
        // begun, even if the widget has since let go of it.
        updating_.reset(GDK_FRAME_CLOCK(g_object_ref(clock)));
        update_signal_ = std::make_unique<SignalConnection>(
            clock,
            g_signal_connect(clock, "update", G_CALLBACK(&JscHostContext::on_frame_update), this));
        gdk_frame_clock_begin_updating(clock);
    }
}

void JscHostContext::on_frame_update(GdkFrameClock* clock, gpointer self) {
    static_cast<JscHostContext*>(self)->run_frame(clock);
}

// With the origin at 5000000 and a frame time of 5016000 microseconds, the callbacks get 16.0.
void JscHostContext::run_frame(GdkFrameClock* clock) {
    // The frame's time, as the browsers hand it: when the frame began, on performance.now's
    // clock. Callbacks asked for during this frame wait for the next one.
    const double time =
        static_cast<double>(gdk_frame_clock_get_frame_time(clock) - origin_us_) / 1000.0;
    std::vector<std::pair<int, GObjectPtr<JSCValue>>> due;
    // Swapped out rather than walked in place: a callback that asks for another frame appends to
    // `frames_`, which could reallocate the vector under the loop.
    due.swap(frames_);
    for (auto& [id, callback] : due) {
        GObjectPtr<JSCValue> result(
            jsc_value_function_call(callback.get(), G_TYPE_DOUBLE, time, G_TYPE_NONE));
        // Checked after each callback, so an exception in one is reported on its own and the rest
        // still run.
        check();
    }
    // An animation that asked again has refilled the list, and the clock then goes on without an
    // end and a new begin.
    if (frames_.empty()) {
        want_frames(false);
    }
}

double JscHostContext::performance_now(gpointer self) {
    return static_cast<JscHostContext*>(self)->now_ms();
}

void JscHostContext::console_error(GPtrArray* arguments, gpointer) {
    std::string line;
    // Arguments are joined by single spaces, so console.error("a", 1) prints "a 1"; a call without
    // arguments prints an empty text.
    for (guint index = 0; arguments != nullptr && index < arguments->len; ++index) {
        if (index > 0) {
            line.push_back(' ');
        }
        line.append(describe(static_cast<JSCValue*>(g_ptr_array_index(arguments, index))));
    }
    std::fprintf(stderr, "Zentrivo: the overlay's script: %s\n", line.c_str());
}

} // namespace zentrivo::linux_desktop
