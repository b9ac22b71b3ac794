#pragma once

#include <functional>
#include <glib.h>

namespace zentrivo::linux_desktop {

// Runs `on_lost` once when GDK's connection to the Wayland compositor breaks: the compositor
// ended, or closed the connection after a protocol error. GDK ends the process with _exit as soon
// as it meets a broken connection, with nothing of the program run before. This watch is served
// before GDK's events (a higher priority), and where GDK meets the break first (a failed flush
// in its own event source), the message GDK logs just before its _exit is caught: either way
// the program ends cleanly itself.
class GdkWaylandConnectionWatch {
public:
    explicit GdkWaylandConnectionWatch(std::function<void()> on_lost);
    ~GdkWaylandConnectionWatch();
    GdkWaylandConnectionWatch(const GdkWaylandConnectionWatch&) = delete;
    GdkWaylandConnectionWatch& operator=(const GdkWaylandConnectionWatch&) = delete;

private:
    static gboolean on_hang_up(gint fd, GIOCondition condition, gpointer self);
    static GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields,
                                      gsize field_count, gpointer);
    void lost();

    std::function<void()> on_lost_;
    guint source_ = 0;
};

} // namespace zentrivo::linux_desktop
