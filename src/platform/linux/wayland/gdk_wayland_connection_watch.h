#pragma once

#include <functional>
#include <glib.h>

namespace zentrivo::linux_desktop {

// Runs `on_lost` once when GDK's connection to the Wayland compositor breaks: the compositor
// ended, or closed the connection after a protocol error. GDK ends the process with _exit as soon
// as it reads from a broken connection, with nothing of the program run before; this watch is
// served first (at a higher priority than GDK's events), so the program can end cleanly itself.
class GdkWaylandConnectionWatch {
public:
    explicit GdkWaylandConnectionWatch(std::function<void()> on_lost);
    ~GdkWaylandConnectionWatch();
    GdkWaylandConnectionWatch(const GdkWaylandConnectionWatch&) = delete;
    GdkWaylandConnectionWatch& operator=(const GdkWaylandConnectionWatch&) = delete;

private:
    static gboolean on_hang_up(gint fd, GIOCondition condition, gpointer self);

    std::function<void()> on_lost_;
    guint source_ = 0;
};

} // namespace zentrivo::linux_desktop
