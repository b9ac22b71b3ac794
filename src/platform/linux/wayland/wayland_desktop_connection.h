#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/linux/wayland/kwin_fake_input.h"
#include "platform/linux/wayland/wayland_desktop_layout.h"
#include "platform/status.h"

struct wl_display;
struct wl_registry;
struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct wl_compositor;
struct wl_shm;
struct zwlr_layer_shell_v1;

namespace zentrivo::linux_desktop {

// The text of a failure of the compositor connection the program's pointer uses.
inline constexpr std::string_view WAYLAND_POINTER_REFUSED =
    "Unable to move the pointer through the Wayland compositor: ";

// The outputs at one moment, and which of them the compositor has focused.
struct FocusedOutput {
    std::vector<WaylandOutputInfo> outputs;
    std::size_t focused = 0;
};

// A connection of the program's own to the Wayland compositor, beside GDK's: the outputs (with
// xdg-output's logical layout) and the pointer: the wlroots virtual pointers that act on them, or
// KWin's fake input where the compositor offers no virtual pointer. Any thread may
// call it (the main thread clicks, the hook thread releases a held button); one lock serialises
// the calls. It connects on first use.
//
// Nothing reads the connection between calls, so what the compositor said meanwhile (an output
// added, removed or re-scaled) is read by the next call; each call answers only once every
// output it knows of has been described in full (see wayland_output_description.h).
class WaylandDesktopConnection {
public:
    WaylandDesktopConnection();
    ~WaylandDesktopConnection();
    WaylandDesktopConnection(const WaylandDesktopConnection&) = delete;
    WaylandDesktopConnection& operator=(const WaylandDesktopConnection&) = delete;

    // The outputs as the compositor describes them now.
    Result<std::vector<WaylandOutputInfo>> outputs();
    // The output the compositor gives a new layer surface that asks for none: its focused output,
    // which stands for the pointer's monitor, since no client may read the pointer. Found by
    // showing a transparent 1 x 1 surface for a moment, and answered with the outputs as they
    // were described when the compositor placed it, so that the two always agree.
    Result<FocusedOutput> focused_output();
    // Counts the changes of the outputs this connection has read (one added, removed or described
    // anew); equal counts mean nothing changed in between.
    std::uint64_t layout_changes();

    // Puts the pointer on a pixel of the program's desktop (wayland_desktop_layout.h).
    Status move_to(Point pixel);
    // Relative motion, in the compositor's logical pixels.
    Status move_by(std::int32_t dx, std::int32_t dy);
    // `code` is the evdev button code.
    Status button(std::uint32_t code, bool pressed);
    // Whole wheel steps on wl_pointer's axis (0 vertical, 1 horizontal); positive is down or
    // right, as Wayland counts.
    Status scroll(std::uint32_t axis, std::int32_t steps);

    struct Output;

private:
    Status connect();
    // Sends what was asked and waits until the compositor has handled it; reports a lost or
    // broken connection.
    Status round_trip();
    // Round trips until every output is described: an output bound during a trip describes
    // itself only after it, when the compositor had already answered the trip in the same read.
    Status round_trip_until_described();
    Result<zwlr_virtual_pointer_v1*> pointer_of(Output& output);
    Result<zwlr_virtual_pointer_v1*> seat_pointer();
    // The outputs described so far, in the order the compositor announced them; `output_infos`
    // is what they say, in the same order.
    std::vector<Output*> described_outputs() const;
    std::vector<WaylandOutputInfo> output_infos() const;
    bool on_kwin() const { return pointers_ == nullptr && fake_input_.bound(); }
    Status move_on_kwin(Point pixel);

    static void on_global(void* self, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t version);
    static void on_global_remove(void* self, wl_registry* registry, std::uint32_t name);
    void add_xdg_output(Output& output);

    std::mutex mutex_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    zxdg_output_manager_v1* xdg_outputs_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layer_shell_ = nullptr;
    std::uint32_t pointers_version_ = 0;
    // The pointer without an output: buttons, wheel and relative motion, so that a press and its
    // release always come from the same device whichever output the pointer is on.
    zwlr_virtual_pointer_v1* seat_pointer_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::uint64_t layout_changes_ = 0;
    KwinFakeInput fake_input_;
};

} // namespace zentrivo::linux_desktop
