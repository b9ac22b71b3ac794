#pragma once

#include <cstdint>
#include <functional>
#include <gio/gio.h>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/glib_handles.h"
#include "platform/linux/wayland/wayland_desktop_layout.h"
#include "platform/status.h"

namespace zentrivo::linux_desktop {

// The extension's name, under which GNOME Shell lists it and the package installs it.
inline constexpr std::string_view GNOME_EXTENSION_UUID = "zentrivo@zentrivo.app";
// The step that lets Zentrivo reach Wayland applications on GNOME.
inline constexpr std::string_view GNOME_EXTENSION_ENABLE_COMMAND =
    "gnome-extensions enable zentrivo@zentrivo.app";

// What GNOME Shell says of the monitors and the pointer.
struct GnomeLayout {
    // As outputs of the compositor: GNOME's logical monitors, each at its scale.
    std::vector<WaylandOutputInfo> monitors;
    double pointer_x = 0;
    double pointer_y = 0;
};

// What the registration with the extension came to.
enum class GnomeBridgeState { registered, absent, refused };
struct GnomeRegistration {
    GnomeBridgeState state = GnomeBridgeState::absent;
    // Why, when not registered, in the shell's words.
    std::string reason;
};

// The program's end of Zentrivo's GNOME Shell extension, on the session bus. The extension
// obeys the connection that registered, so every call goes through the process's one session
// connection. Calls may come from any thread; they are
// synchronous, so that a hide reaches the shell before the click that follows it.
class GnomeShellBridge {
public:
    using TapHandler = std::function<void()>;
    using KeyHandler =
        std::function<void(std::uint32_t keysym, std::uint32_t keycode, bool pressed)>;
    using LayoutHandler = std::function<void()>;

    GnomeShellBridge() = default;
    GnomeShellBridge(const GnomeShellBridge&) = delete;
    GnomeShellBridge& operator=(const GnomeShellBridge&) = delete;
    ~GnomeShellBridge();

    // Registers this process with the extension; main thread.
    GnomeRegistration register_program();
    // Main thread: the extension's signals arrive on the main loop from now on.
    void listen(TapHandler on_tap, KeyHandler on_key, LayoutHandler on_layout);

    // A picture in cairo's ARGB32 (premultiplied, native byte order), handed over as a memory
    // file; shown at the next `show`.
    Status set_picture(const std::uint8_t* pixels, int width, int height, int stride);
    // Shows the picture over the rectangle of GNOME's logical space, above every window, and
    // takes the keys until `hide`.
    Status show(Point logical_position, Size logical_size);
    Status hide();
    Status move_pointer(double logical_x, double logical_y);
    // button: 1 left, 3 right, as GNOME numbers them.
    Status button(std::uint32_t button, bool pressed);
    Status scroll(bool horizontal, std::int32_t steps);
    Status watch_tap(bool watch);
    Result<GnomeLayout> layout();

private:
    Result<GVariantPtr> call(const char* method, GVariant* parameters,
                             const GVariantType* reply_type, GUnixFDList* fds = nullptr);
    GDBusConnection* connection();
    static void on_signal(GDBusConnection* connection, const gchar* sender, const gchar* path,
                          const gchar* interface, const gchar* signal, GVariant* parameters,
                          gpointer self);

    guint subscription_ = 0;
    TapHandler on_tap_;
    KeyHandler on_key_;
    LayoutHandler on_layout_;
};

} // namespace zentrivo::linux_desktop
