/*
 * Speaks D-Bus with the extension inside GNOME Shell, over one session connection that calls and
 * signals share. Requests go through call(), which blocks until the reply, an error or the timeout
 * and turns GLib errors into a Status; registration makes its own call because it has to tell
 * kinds of error apart. In the other direction, listen() stores the handlers and subscribes once,
 * and on_signal() hands the shell's signals to them. Pictures travel as a file descriptor beside
 * the message, not inside it.
 */
#include "platform/linux/gnome/gnome_shell_bridge.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/posix/file_descriptor.h"

namespace zentrivo::linux_desktop {
namespace {

constexpr const char* SHELL_NAME = "org.gnome.Shell";
constexpr const char* BRIDGE_PATH = "/app/zentrivo/ShellBridge";
constexpr const char* BRIDGE_INTERFACE = "app.zentrivo.ShellBridge";
// A call the shell does not answer within this is a shell that hangs; the program must not.
constexpr int CALL_TIMEOUT_MS = 2000;

// Needs a non-null error and changes it: for an error sent by the other side, GLib's
// "GDBus.Error:" prefix with the error name is cut from the message in place, leaving the readable
// part.
std::string shell_error_text(GError* error) {
    GCharPtr remote(g_dbus_error_get_remote_error(error));
    if (remote) {
        g_dbus_error_strip_remote_error(error);
    }
    return "GNOME Shell: " + std::string(error->message);
}

// The D-Bus errors that say the extension is not there: the shell, or its object, or its method.
bool says_absent(GError* error) {
    GCharPtr remote(g_dbus_error_get_remote_error(error));
    // A failure raised on this side, such as the timeout, has no remote name. It does not count as
    // absent, so register_program reports a hanging shell as refused.
    if (!remote) {
        return false;
    }
    const std::string_view name(remote.get());
    return name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           name == "org.freedesktop.DBus.Error.UnknownObject" ||
           name == "org.freedesktop.DBus.Error.UnknownMethod" ||
           name == "org.freedesktop.DBus.Error.UnknownInterface" ||
           name == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

} // namespace

GnomeShellBridge::~GnomeShellBridge() {
    // The subscription holds a bare pointer to this object, and the connection outlives it, so a
    // signal arriving later would reach freed memory. Zero means listen() never subscribed.
    if (subscription_ != 0) {
        g_dbus_connection_signal_unsubscribe(connection(), subscription_);
    }
}

GDBusConnection* GnomeShellBridge::connection() {
    // The extension knows the program by this connection's name, so it is the process's one
    // session connection and lives as long as the process: a connection closed and opened again
    // would be a stranger to the extension.
    static GDBusConnection* const bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return bus;
}

// Takes over a floating `parameters`, whether or not the call is made. A null `reply_type` accepts
// whatever the shell returns; otherwise a reply of another type comes back as a failure, so
// callers can unpack it without checking again.
Result<GVariantPtr> GnomeShellBridge::call(const char* method, GVariant* parameters,
                                           const GVariantType* reply_type, GUnixFDList* fds) {
    GDBusConnection* bus = connection();
    if (bus == nullptr) {
        if (parameters != nullptr) {
            // g_variant_new returns a floating reference that the D-Bus call would have consumed.
            // With no call to make, it is sunk and released here, or it would leak.
            g_variant_unref(g_variant_ref_sink(parameters));
        }
        return failure("GNOME Shell cannot be reached: there is no session bus");
    }
    GError* raw_error = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, SHELL_NAME, BRIDGE_PATH, BRIDGE_INTERFACE, method, parameters, reply_type,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, CALL_TIMEOUT_MS, fds, nullptr, nullptr, &raw_error);
    if (reply == nullptr) {
        const GErrorPtr error(raw_error);
        return failure(shell_error_text(error.get()));
    }
    return GVariantPtr(reply);
}

GnomeRegistration GnomeShellBridge::register_program() {
    GDBusConnection* bus = connection();
    if (bus == nullptr) {
        return {GnomeBridgeState::absent, "there is no session bus"};
    }
    GError* raw_error = nullptr;
    // Not sent through call(), which keeps only the error's text, while says_absent needs the
    // error itself. A reply that is not "(u)" also ends up as refused.
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, SHELL_NAME, BRIDGE_PATH, BRIDGE_INTERFACE, "Register", nullptr, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, CALL_TIMEOUT_MS, nullptr, &raw_error));
    if (!reply) {
        const GErrorPtr error(raw_error);
        const bool absent = says_absent(error.get());
        return {absent ? GnomeBridgeState::absent : GnomeBridgeState::refused,
                shell_error_text(error.get())};
    }
    return {GnomeBridgeState::registered, {}};
}

// Calling this again replaces the handlers but keeps the existing subscription, so signals are not
// delivered twice. GLib delivers them in the main context of the subscribing thread, hence the
// main thread. An empty handler means its signal is ignored.
void GnomeShellBridge::listen(TapHandler on_tap, KeyHandler on_key, LayoutHandler on_layout) {
    on_tap_ = std::move(on_tap);
    on_key_ = std::move(on_key);
    on_layout_ = std::move(on_layout);
    if (GDBusConnection* bus = connection(); bus != nullptr && subscription_ == 0) {
        // The extension sends its signals to this connection alone, from the shell's name.
        subscription_ = g_dbus_connection_signal_subscribe(
            bus, SHELL_NAME, BRIDGE_INTERFACE, nullptr, BRIDGE_PATH, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &GnomeShellBridge::on_signal, this, nullptr);
    }
}

void GnomeShellBridge::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* signal, GVariant* parameters, gpointer self) {
    auto* bridge = static_cast<GnomeShellBridge*>(self);
    // The subscription names no particular signal, so the choice is made here and unknown names
    // fall through. "Key" is unpacked only after its type is checked, since g_variant_get requires
    // a matching format.
    const std::string_view name(signal);
    if (name == "Tap" && bridge->on_tap_) {
        bridge->on_tap_();
    } else if (name == "Key" && bridge->on_key_ &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uub)"))) {
        guint32 keysym = 0, keycode = 0;
        // GLib writes a gboolean, which is as wide as an int; a C++ bool would be too small to
        // receive it.
        gboolean pressed = FALSE;
        g_variant_get(parameters, "(uub)", &keysym, &keycode, &pressed);
        bridge->on_key_(keysym, keycode, pressed != FALSE);
    } else if (name == "LayoutChanged" && bridge->on_layout_) {
        bridge->on_layout_();
    }
}

Status GnomeShellBridge::set_picture(const std::uint8_t* pixels, int width, int height,
                                     int stride) {
    // Widened before multiplying, so that the product is not computed in int. Rows count with
    // their padding: a stride of 3200 and a height of 600 give 1,920,000 bytes. A height of 0
    // gives 0 bytes, which mmap rejects, so an empty picture ends as a failure.
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    posix::FileDescriptor memory(memfd_create("zentrivo-overlay", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (memory.get() < 0) {
        return failure(os_error_text("Unable to hold the overlay's picture", errno));
    }
    if (ftruncate(memory.get(), static_cast<off_t>(bytes)) != 0) {
        return failure(os_error_text("Unable to hold the overlay's picture", errno));
    }
    void* mapped = mmap(nullptr, bytes, PROT_WRITE, MAP_SHARED, memory.get(), 0);
    if (mapped == MAP_FAILED) {
        return failure(os_error_text("Unable to hold the overlay's picture", errno));
    }
    std::memcpy(mapped, pixels, bytes);
    // The mapping must go before the seals are set: Linux refuses F_SEAL_WRITE while a writable
    // shared mapping exists.
    munmap(mapped, bytes);
    // Sealed, so that the shell reads a picture that can neither shrink under it nor change.
    (void)fcntl(memory.get(), F_ADD_SEALS,
                F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    const GObjectPtr<GUnixFDList> fds(g_unix_fd_list_new());
    GError* raw_error = nullptr;
    // The list keeps its own duplicate of the descriptor, so `memory` can close the original on
    // return. The message's "h" field carries this index, not the descriptor number.
    const gint index = g_unix_fd_list_append(fds.get(), memory.get(), &raw_error);
    if (index < 0) {
        const GErrorPtr error(raw_error);
        return failure("Unable to hand the overlay's picture to GNOME Shell: " +
                       std::string(error->message));
    }
    return call("SetPicture",
                g_variant_new("(huuu)", index, static_cast<guint32>(width),
                              static_cast<guint32>(height), static_cast<guint32>(stride)),
                nullptr, fds.get())
        .status();
}

// The size is cast because g_variant_new reads its variable arguments by the format string and
// converts nothing.
Status GnomeShellBridge::show(Point logical_position, Size logical_size) {
    return call("Show",
                g_variant_new("(iiii)", logical_position.x, logical_position.y,
                              static_cast<gint32>(logical_size.width),
                              static_cast<gint32>(logical_size.height)),
                nullptr)
        .status();
}

Status GnomeShellBridge::hide() {
    return call("Hide", nullptr, nullptr).status();
}

Status GnomeShellBridge::move_pointer(double logical_x, double logical_y) {
    return call("MovePointer", g_variant_new("(dd)", logical_x, logical_y), nullptr).status();
}

Status GnomeShellBridge::button(std::uint32_t button, bool pressed) {
    return call("PointerButton", g_variant_new("(ub)", button, pressed ? TRUE : FALSE), nullptr)
        .status();
}

// Negative steps go up or left, as GnomePointerMouse::turn_wheel passes them.
Status GnomeShellBridge::scroll(bool horizontal, std::int32_t steps) {
    return call("Scroll", g_variant_new("(bi)", horizontal ? TRUE : FALSE, steps), nullptr)
        .status();
}

Status GnomeShellBridge::watch_tap(bool watch) {
    return call("WatchTap", g_variant_new("(b)", watch ? TRUE : FALSE), nullptr).status();
}

Result<GnomeLayout> GnomeShellBridge::layout() {
    Result<GVariantPtr> reply = call("GetLayout", nullptr, G_VARIANT_TYPE("(a(iiiid)dd)"));
    if (!reply) {
        return reply.status();
    }
    GnomeLayout layout;
    // g_variant_get allocates this iterator for the array, so it has to be freed after the loop.
    GVariantIter* monitors = nullptr;
    g_variant_get(reply.value().get(), "(a(iiiid)dd)", &monitors, &layout.pointer_x,
                  &layout.pointer_y);
    gint32 x = 0, y = 0, width = 0, height = 0;
    double scale = 1;
    while (g_variant_iter_next(monitors, "(iiiid)", &x, &y, &width, &height, &scale)) {
        // The fraction is dropped and the result is at least 1: 2.0 stays 2, 1.75 becomes 1 and
        // 0.5 becomes 1. A logical 1280x720 at scale 2 thus gets the mode 2560x1440.
        const auto whole_scale = static_cast<std::int32_t>(scale < 1 ? 1 : scale);
        WaylandOutputInfo monitor;
        // Numbered from 1 by place in the reply, so a name follows the shell's order and not a
        // particular monitor.
        monitor.name = "GNOME-" + std::to_string(layout.monitors.size() + 1);
        monitor.logical_position = {x, y};
        monitor.logical_size = {static_cast<std::uint32_t>(width),
                                static_cast<std::uint32_t>(height)};
        monitor.mode = {static_cast<std::uint32_t>(width * whole_scale),
                        static_cast<std::uint32_t>(height * whole_scale)};
        monitor.scale = whole_scale;
        layout.monitors.push_back(monitor);
    }
    g_variant_iter_free(monitors);
    return layout;
}

} // namespace zentrivo::linux_desktop
