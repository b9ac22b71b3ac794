#include "platform/linux/wayland/gdk_wayland_connection_watch.h"

#include <gdk/gdkwayland.h>
#include <glib-unix.h>
#include <string_view>
#include <utility>
#include <wayland-client.h>

namespace zentrivo::linux_desktop {
namespace {

// The watch that the log writer reports to; the writer stays installed for the process's life.
GdkWaylandConnectionWatch* watching = nullptr;

// GDK's Wayland event source says one of these and then calls _exit(1).
bool breaks_the_connection(std::string_view message) {
    return message.starts_with("Lost connection to Wayland compositor") ||
           message.starts_with("Error flushing display") ||
           message.starts_with("Error reading events from display") ||
           message.find("dispatching to Wayland display") != message.npos;
}

} // namespace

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
    // GDK logs through GLib's structured log, which only a writer function sees; there is one
    // per process, and this watch is the program's only one.
    watching = this;
    g_log_set_writer_func(&GdkWaylandConnectionWatch::write_log, nullptr, nullptr);
}

GdkWaylandConnectionWatch::~GdkWaylandConnectionWatch() {
    if (source_ != 0) {
        g_source_remove(source_);
    }
    watching = nullptr;
}

gboolean GdkWaylandConnectionWatch::on_hang_up(gint, GIOCondition, gpointer self) {
    auto* watch = static_cast<GdkWaylandConnectionWatch*>(self);
    watch->source_ = 0;
    watch->lost();
    return G_SOURCE_REMOVE;
}

GLogWriterOutput GdkWaylandConnectionWatch::write_log(GLogLevelFlags level, const GLogField* fields,
                                                      gsize field_count, gpointer) {
    const GLogWriterOutput written = g_log_writer_default(level, fields, field_count, nullptr);
    std::string_view domain;
    std::string_view message;
    for (gsize index = 0; index < field_count; ++index) {
        const std::string_view key = fields[index].key;
        if (fields[index].length >= 0) {
            continue; // binary fields carry nothing of ours
        }
        const auto* value = static_cast<const char*>(fields[index].value);
        if (key == "GLIB_DOMAIN") {
            domain = value;
        } else if (key == "MESSAGE") {
            message = value;
        }
    }
    if (watching != nullptr && domain == "Gdk" && breaks_the_connection(message)) {
        watching->lost();
    }
    return written;
}

void GdkWaylandConnectionWatch::lost() {
    if (on_lost_) {
        // Once: the program ends in it, and nothing may run it a second time on the way.
        std::function<void()> on_lost = std::move(on_lost_);
        on_lost_ = nullptr;
        on_lost();
    }
}

} // namespace zentrivo::linux_desktop
