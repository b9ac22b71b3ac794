#pragma once

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/keyboard_hook.h"
#include "platform/linux/gnome/gnome_shell_bridge.h"
#include "platform/status.h"

namespace zentrivo::linux_desktop {

// The desktop as GNOME Shell shows it to the program through its extension: the monitors and the
// pointer, and the overlay, a picture the shell shows above every window. The program's desktop
// pixels are laid out from GNOME's logical monitors as on every Wayland desktop (each monitor's
// physical pixels, see desktop_monitors), so a point of the grid is a pixel of its monitor.
class GnomeDesktop {
public:
    using KeySink = std::function<void(KeyMessage message, std::uint32_t virtual_key)>;

    explicit GnomeDesktop(GnomeShellBridge& bridge) : bridge_(bridge) {}

    // Main thread: the overlay's keys go to `keys` from now on.
    void set_key_sink(KeySink keys) { keys_ = std::move(keys); }
    // Main thread: a key the extension received while the overlay was shown.
    void take_key(std::uint32_t keysym, std::uint32_t keycode, bool pressed);

    Result<std::vector<Monitor>> monitors();
    Result<PointF> pointer();

    // The monitor holding a point of the program's desktop, where the overlay goes from now on.
    Result<Monitor> place_overlay(Point desktop_position);
    // Where the overlay is (the first monitor before it was ever placed).
    Result<Monitor> overlay_monitor();
    // A new picture of the overlay, painted for the overlay's monitor; the shell keeps it, so a
    // showing sends none.
    void picture_painted(cairo_surface_t* picture);
    Status show_overlay();
    // The keys still down go up: their releases go to the application now.
    Status hide_overlay();

    // Desktop pixel to GNOME's logical space, for the pointer.
    Result<PointF> logical_point(Point desktop_pixel);

private:
    Result<std::vector<WaylandOutputInfo>> outputs();

    GnomeShellBridge& bridge_;
    KeySink keys_;
    std::set<std::uint32_t> keys_down_;
    std::optional<WaylandOutputInfo> overlay_output_;
    std::optional<Monitor> overlay_monitor_;
};

} // namespace zentrivo::linux_desktop
