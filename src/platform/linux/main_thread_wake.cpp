#include "platform/linux/main_thread_wake.h"

namespace zentrivo::linux_desktop {
namespace {

GSourceFuncs wake_functions = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

} // namespace

MainThreadWake::MainThreadWake(std::function<void()> on_wake) : on_wake_(std::move(on_wake)) {
    wake_functions.dispatch = &MainThreadWake::dispatch;
    source_ = g_source_new(&wake_functions, sizeof(GSource));
    g_source_set_callback(source_, &MainThreadWake::run, this, nullptr);
    // Default priority, like the task queue: ahead of redraws, so keys are served first.
    g_source_set_priority(source_, G_PRIORITY_DEFAULT);
    g_source_set_name(source_, "zentrivo main thread wake");
    g_source_attach(source_, nullptr);
}

MainThreadWake::~MainThreadWake() {
    g_source_destroy(source_);
    g_source_unref(source_);
}

void MainThreadWake::wake() noexcept {
    // A ready time of 0 lies in the past: the source runs at the loop's next turn. GLib wakes
    // the main context when another thread sets it.
    g_source_set_ready_time(source_, 0);
}

gboolean MainThreadWake::dispatch(GSource* source, GSourceFunc callback, gpointer data) {
    // Cleared before the work, so a wake-up asked for meanwhile runs it once more.
    g_source_set_ready_time(source, -1);
    return callback(data);
}

gboolean MainThreadWake::run(gpointer self) {
    static_cast<MainThreadWake*>(self)->on_wake_();
    return G_SOURCE_CONTINUE;
}

} // namespace zentrivo::linux_desktop
