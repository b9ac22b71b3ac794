#pragma once

#include <functional>
#include <glib.h>

namespace zentrivo::linux_desktop {

// A wake-up of the GTK main thread that any thread may ask for without allocating: one GLib
// source made at the start, made ready by the asker and run by the main loop. Asking again before
// it ran costs nothing more.
class MainThreadWake {
public:
    // Made on the main thread; `on_wake` runs there at each wake-up.
    explicit MainThreadWake(std::function<void()> on_wake);
    MainThreadWake(const MainThreadWake&) = delete;
    MainThreadWake& operator=(const MainThreadWake&) = delete;
    ~MainThreadWake();

    void wake() noexcept;

private:
    static gboolean dispatch(GSource* source, GSourceFunc callback, gpointer data);
    static gboolean run(gpointer self);

    std::function<void()> on_wake_;
    GSource* source_ = nullptr;
};

} // namespace zentrivo::linux_desktop
