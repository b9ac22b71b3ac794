#include "platform/linux/wayland/gdk_wayland_connection_watch.h"

#include <gdk/gdkwayland.h>
#include <glib-unix.h>
#include <utility>
#include <wayland-client.h>

namespace zentrivo::linux_desktop {

GdkWaylandConnectionWatch::GdkWaylandConnectionWatch(std::function<void()> on_lost)
    : on_lost_(std::move(on_lost)) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) {
        return;
    }
    const int fd = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
    source_ =
        g_unix_fd_add_full(G_PRIORITY_HIGH, fd, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR),
                           &GdkWaylandConnectionWatch::on_hang_up, this, nullptr);
}

GdkWaylandConnectionWatch::~GdkWaylandConnectionWatch() {
    if (source_ != 0) {
        g_source_remove(source_);
    }
}

gboolean GdkWaylandConnectionWatch::on_hang_up(gint, GIOCondition, gpointer self) {
    auto* watch = static_cast<GdkWaylandConnectionWatch*>(self);
    watch->source_ = 0;
    watch->on_lost_();
    return G_SOURCE_REMOVE;
}

} // namespace zentrivo::linux_desktop
