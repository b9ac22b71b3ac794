/*
 * Holds one connection to the Wayland compositor and uses it to describe the outputs, find the
 * focused one and drive the pointer. Connecting binds the globals the registry announces;
 * listeners then gather each output's properties as pending until a `done` closes them. These
 * listeners run inside the round trips, on the calling thread, so the queries and pointer actions
 * hold the mutex throughout. Pointer actions go through fake_input_ when on_kwin() holds;
 * otherwise one virtual pointer for the seat does relative motion, buttons and wheel, and one per
 * output does absolute motion.
 */
#include "platform/linux/wayland/wayland_desktop_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <wayland-client.h>

#include "platform/linux/wayland/wayland_output_description.h"
#include "platform/linux/wayland/wayland_output_probe.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace zentrivo::linux_desktop {

// One bound wl_output with the objects that hang on it. The listeners receive its address as their
// data, so it must not move while they are attached; outputs_ therefore holds it by unique_ptr.
// `xdg_output` stays null until the manager is known, and `pointer` until the first absolute move
// onto this output.
struct WaylandDesktopConnection::Output {
    std::uint32_t global_name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg_output = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    WaylandOutputDescription description;
    // Version 2 of wl_output has the `done` that closes each change.
    bool output_has_done = false;
    // The connection's count of layout changes, which a new description adds to.
    std::uint64_t* layout_changes = nullptr;
    const WaylandOutputInfo& info() const { return description.info(); }
};

namespace {

// Puts one marker in front of the reason, which tells these failures from those of focused_output
// that begin with FOCUSED_OUTPUT_UNKNOWN.
Status refused(const std::string& reason) {
    return failure(std::string(WAYLAND_POINTER_REFUSED) + reason);
}

// Milliseconds for the event timestamps: 12 s and 345678901 ns give 12345. The monotonic clock
// does not jump when the wall time is set. The cast to 32 bits makes the value wrap after about
// 49.7 days, so it tells intervals, not a date.
std::uint32_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

using Output = WaylandDesktopConnection::Output;

// Handlers with nothing to do still fill their slots: libwayland aborts the process when an event
// arrives whose listener entry is null.
void on_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t, const char*, const char*, std::int32_t) {}

void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t) {
    // A compositor may announce several modes, and only the current one gives the output's size in
    // pixels.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        static_cast<Output*>(data)->description.pending().mode = {
            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    }
}

// wl_output's `done` closes a change of the output and of its xdg-output alike (xdg-output's
// own `done` is deprecated since version 3).
void on_output_done(void* data, wl_output*) {
    auto* output = static_cast<Output*>(data);
    // The count moves only when close() returns true, so a `done` by itself does not count as a
    // layout change.
    if (output->description.close()) {
        ++*output->layout_changes;
    }
}

void on_scale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->description.pending().scale = factor;
}

void on_output_name(void*, wl_output*, const char*) {}
void on_output_description(void*, wl_output*, const char*) {}

constexpr wl_output_listener OUTPUT_LISTENER{on_geometry, on_mode,        on_output_done,
                                             on_scale,    on_output_name, on_output_description};

void on_logical_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    static_cast<Output*>(data)->description.pending().logical_position = {x, y};
}

void on_logical_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    static_cast<Output*>(data)->description.pending().logical_size = {
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// Version 2 sends it before wl_output's `done`, which closes the change; only a wl_output of
// version 1 has no `done` of its own.
void on_xdg_done(void* data, zxdg_output_v1*) {
    auto* output = static_cast<Output*>(data);
    // With a wl_output of version 2 or later this event is ignored; closing here could split one
    // change in two, as wl_output's own `done` is still to come.
    if (!output->output_has_done && output->description.close()) {
        ++*output->layout_changes;
    }
}

// The name is taken from xdg-output because wl_output is bound at version 2 at most, and its own
// name event came only with version 4.
void on_xdg_name(void* data, zxdg_output_v1*, const char* name) {
    static_cast<Output*>(data)->description.pending().name = name;
}

void on_xdg_description(void*, zxdg_output_v1*, const char*) {}

constexpr zxdg_output_v1_listener XDG_OUTPUT_LISTENER{on_logical_position, on_logical_size,
                                                      on_xdg_done, on_xdg_name, on_xdg_description};

// Skips what was never bound or created, and clears the caller's pointer, so a second call does
// nothing.
template <class Proxy> void destroy_if(Proxy*& proxy, void (*destroy)(Proxy*)) {
    if (proxy != nullptr) {
        destroy(proxy);
        proxy = nullptr;
    }
}

} // namespace

WaylandDesktopConnection::WaylandDesktopConnection() = default;

// Goes from the dependent objects to those that made them, and disconnects last, because
// destroying a proxy still needs its display. With no display nothing was ever bound, so there is
// nothing to undo.
WaylandDesktopConnection::~WaylandDesktopConnection() {
    if (display_ == nullptr) {
        return;
    }
    for (const std::unique_ptr<Output>& output : outputs_) {
        destroy_if(output->pointer, zwlr_virtual_pointer_v1_destroy);
        destroy_if(output->xdg_output, zxdg_output_v1_destroy);
        destroy_if(output->output, wl_output_destroy);
    }
    destroy_if(seat_pointer_, zwlr_virtual_pointer_v1_destroy);
    fake_input_.release();
    destroy_if(pointers_, zwlr_virtual_pointer_manager_v1_destroy);
    destroy_if(xdg_outputs_, zxdg_output_manager_v1_destroy);
    destroy_if(layer_shell_, zwlr_layer_shell_v1_destroy);
    destroy_if(shm_, wl_shm_destroy);
    destroy_if(compositor_, wl_compositor_destroy);
    destroy_if(registry_, wl_registry_destroy);
    wl_display_disconnect(display_);
}

// Called for each global the registry announces, at the start and whenever one appears later,
// always from within a round trip. Versions above 1 are capped with min(), since binding a higher
// version than the one announced is a protocol error that ends the connection. Interfaces that
// match no branch are left unbound.
void WaylandDesktopConnection::on_global(void* self, wl_registry* registry, std::uint32_t name,
                                         const char* interface, std::uint32_t version) {
    auto* connection = static_cast<WaylandDesktopConnection*>(self);
    const std::string_view kind = interface;
    if (kind == wl_output_interface.name) {
        auto output = std::make_unique<Output>();
        output->global_name = name;
        // Follows the announced version, which agrees with the bound one: min(version, 2) is 2
        // exactly when this is true.
        output->output_has_done = version >= 2;
        output->layout_changes = &connection->layout_changes_;
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2U)));
        // The listener keeps the raw address. Moving the unique_ptr into outputs_ below leaves the
        // object where it is, so the address stays good.
        wl_output_add_listener(output->output, &OUTPUT_LISTENER, output.get());
        connection->add_xdg_output(*output);
        connection->outputs_.push_back(std::move(output));
    } else if (kind == zxdg_output_manager_v1_interface.name) {
        connection->xdg_outputs_ = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2U)));
        // Globals come in no fixed order. Outputs announced before the manager get their
        // xdg-output here; those announced after it get theirs when they are bound.
        for (const std::unique_ptr<Output>& output : connection->outputs_) {
            connection->add_xdg_output(*output);
        }
    } else if (kind == wl_compositor_interface.name) {
        connection->compositor_ = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (kind == wl_shm_interface.name) {
        connection->shm_ =
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == zwlr_layer_shell_v1_interface.name) {
        connection->layer_shell_ = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    } else if (kind == KWIN_FAKE_INPUT_INTERFACE) {
        connection->fake_input_.bind(registry, name, version);
    } else if (kind == zwlr_virtual_pointer_manager_v1_interface.name) {
        // Kept because pointer_of must know whether the request that ties a pointer to an output
        // exists in the bound version.
        connection->pointers_version_ = std::min(version, 2U);
        connection->pointers_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface,
                             connection->pointers_version_));
    }
}

// Receives only the number of the global that went, which may belong to something other than an
// output; then nothing matches and the count stays. For an output, its pointer and xdg-output are
// destroyed before the wl_output they were made for, and the Output itself goes when the predicate
// returns true. Pointers to it taken earlier are dangling from then on.
void WaylandDesktopConnection::on_global_remove(void* self, wl_registry*, std::uint32_t name) {
    auto* connection = static_cast<WaylandDesktopConnection*>(self);
    std::erase_if(connection->outputs_, [connection, name](std::unique_ptr<Output>& output) {
        if (output->global_name != name) {
            return false;
        }
        destroy_if(output->pointer, zwlr_virtual_pointer_v1_destroy);
        destroy_if(output->xdg_output, zxdg_output_v1_destroy);
        destroy_if(output->output, wl_output_destroy);
        ++connection->layout_changes_;
        return true;
    });
}

// Called from both sides, when an output is bound and when the manager is; whichever comes second
// does the work. The second test keeps an output from getting two xdg-outputs.
void WaylandDesktopConnection::add_xdg_output(Output& output) {
    if (xdg_outputs_ == nullptr || output.xdg_output != nullptr) {
        return;
    }
    output.xdg_output = zxdg_output_manager_v1_get_xdg_output(xdg_outputs_, output.output);
    zxdg_output_v1_add_listener(output.xdg_output, &XDG_OUTPUT_LISTENER, &output);
}

Status WaylandDesktopConnection::connect() {
    // A display once opened is kept for the life of this object; a connection lost later shows as
    // a failed round trip.
    if (display_ != nullptr) {
        return success();
    }
    // A null name makes libwayland take the display from the environment: WAYLAND_DISPLAY, or
    // "wayland-0" when that is unset.
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
        return refused(std::string("cannot connect to the compositor: ") + std::strerror(errno));
    }
    // Static, because libwayland stores the listener's address and not a copy, and events arrive
    // long after this call has returned.
    static constexpr wl_registry_listener registry_listener{&on_global, &on_global_remove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registry_listener, this);
    // The first trip brings the globals, the second what the outputs say about themselves.
    if (Status done = round_trip(); !done) {
        return done;
    }
    return round_trip();
}

// Sends what is queued and blocks until the compositor has handled it, running the listeners for
// the events that come meanwhile. Outputs can be added, changed or removed during the call, so no
// pointer or index into outputs_ may be carried across it. On failure the display's own error is
// preferred, and errno is used when that is 0.
Status WaylandDesktopConnection::round_trip() {
    if (wl_display_roundtrip(display_) < 0) {
        const int code = wl_display_get_error(display_);
        return refused("the connection to the compositor was lost (" +
                       std::string(std::strerror(code != 0 ? code : errno)) + ")");
    }
    return success();
}

Status WaylandDesktopConnection::round_trip_until_described() {
    // A trip binds the outputs announced before it, and the next brings their descriptions; a
    // third allows for a compositor that describes an output in more than one go.
    constexpr int MOST_TRIPS = 3;
    for (int trip = 0; trip < MOST_TRIPS; ++trip) {
        if (Status done = round_trip(); !done) {
            return done;
        }
        // True for an empty list as well, so with no outputs one trip is enough and the caller
        // gets an empty layout.
        if (std::ranges::all_of(outputs_, [](const std::unique_ptr<Output>& output) {
                return output->description.described();
            })) {
            return success();
        }
    }
    // An output that never describes itself is left out (output_infos) rather than placed
    // at the origin.
    return success();
}

// Gives plain pointers, good only until the next round trip. The order is that of outputs_, and
// output_infos builds on this list, so an index into one fits the other as long as no events are
// dispatched in between.
std::vector<Output*> WaylandDesktopConnection::described_outputs() const {
    std::vector<Output*> described;
    for (const std::unique_ptr<Output>& output : outputs_) {
        if (output->description.described()) {
            described.push_back(output.get());
        }
    }
    return described;
}

std::vector<WaylandOutputInfo> WaylandDesktopConnection::output_infos() const {
    std::vector<WaylandOutputInfo> infos;
    for (const Output* output : described_outputs()) {
        infos.push_back(output->info());
    }
    return infos;
}

Result<std::vector<WaylandOutputInfo>> WaylandDesktopConnection::outputs() {
    std::lock_guard lock(mutex_);
    if (Status connected = connect(); !connected) {
        return connected;
    }
    if (Status done = round_trip_until_described(); !done) {
        return done;
    }
    return output_infos();
}

// Only reads the count, without a round trip: it tells the changes that earlier calls on this
// connection have already received.
std::uint64_t WaylandDesktopConnection::layout_changes() {
    std::lock_guard lock(mutex_);
    return layout_changes_;
}

Result<FocusedOutput> WaylandDesktopConnection::focused_output() {
    std::lock_guard lock(mutex_);
    if (Status connected = connect(); !connected) {
        return connected;
    }
    // The probe needs all three: it puts up a surface of its own and learns which output that
    // surface enters.
    if (compositor_ == nullptr || shm_ == nullptr || layer_shell_ == nullptr) {
        return failure(std::string(FOCUSED_OUTPUT_UNKNOWN) + "the compositor offers no " +
                       std::string(zwlr_layer_shell_v1_interface.name));
    }
    // Every output the compositor could name is bound and described before the probe, so the
    // output it enters is one the answer can place.
    if (Status done = round_trip_until_described(); !done) {
        return done;
    }
    // The result is used below only for comparing addresses. The probe's trips may have removed
    // that very output, so the pointer must not be followed.
    const Result<wl_output*> entered =
        probe_focused_output(display_, {compositor_, shm_, layer_shell_});
    // The probe's surface is destroyed by now, but only once the compositor hears of it.
    wl_display_flush(display_);
    if (!entered) {
        return entered.status();
    }
    // The probe's trips may have brought changes too (an output removed, one re-scaled): the
    // answer is the layout as it stands after them.
    FocusedOutput answer;
    bool found = false;
    for (const Output* output : described_outputs()) {
        if (output->output == *entered) {
            // Taken before this output is appended, so the size is the index it is about to get:
            // with one output already listed, the focused one is number 1.
            answer.focused = answer.outputs.size();
            found = true;
        }
        answer.outputs.push_back(output->info());
    }
    // Happens when the output was removed during the probe or has not described itself, as only
    // described outputs are searched.
    if (!found) {
        return failure(std::string(FOCUSED_OUTPUT_UNKNOWN) +
                       "the compositor named an unknown output");
    }
    return answer;
}

// Creates the seat's pointer on first use and keeps it until the destructor, so later calls act
// through the same device. The null seat leaves the choice of seat to the compositor. Callers hold
// the mutex.
Result<zwlr_virtual_pointer_v1*> WaylandDesktopConnection::seat_pointer() {
    if (Status connected = connect(); !connected) {
        return connected;
    }
    if (pointers_ == nullptr) {
        return refused("the compositor offers no zwlr_virtual_pointer_manager_v1 and no " +
                       std::string(KWIN_FAKE_INPUT_INTERFACE));
    }
    if (seat_pointer_ == nullptr) {
        seat_pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers_, nullptr);
    }
    return seat_pointer_;
}

Result<zwlr_virtual_pointer_v1*> WaylandDesktopConnection::pointer_of(Output& output) {
    // Tested before the request is sent: a request newer than the bound version is a protocol
    // error, which would cost the whole connection and not just this move.
    if (pointers_version_ < 2) {
        return refused("the compositor's zwlr_virtual_pointer_manager_v1 is version " +
                       std::to_string(pointers_version_) +
                       ", and 2 is needed to place the pointer on an output");
    }
    // Made once per output and reused; it goes when the output is removed or the connection is
    // destroyed.
    if (output.pointer == nullptr) {
        output.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(
            pointers_, nullptr, output.output);
    }
    return output.pointer;
}

// Places the pointer through fake input, which takes one point for the whole desktop and not one
// per output. The layout is refreshed first, because logical_pixel turns the given pixel into that
// point from the outputs' descriptions; a stale layout would send the pointer elsewhere. Called
// with the mutex held.
Status WaylandDesktopConnection::move_on_kwin(Point pixel) {
    if (!fake_input_.places_pointer()) {
        return refused("the compositor's " + std::string(KWIN_FAKE_INPUT_INTERFACE) +
                       " is version " + std::to_string(fake_input_.version()) +
                       ", and 3 is needed to place the pointer");
    }
    if (Status done = round_trip_until_described(); !done) {
        return done;
    }
    const std::optional<Point> target = logical_pixel(output_infos(), pixel);
    if (!target) {
        return refused("no output holds the point " + std::to_string(pixel.x) + ", " +
                       std::to_string(pixel.y));
    }
    fake_input_.move_to(*target);
    return round_trip();
}

Status WaylandDesktopConnection::move_to(Point pixel) {
    std::lock_guard lock(mutex_);
    if (Status connected = connect(); !connected) {
        return connected;
    }
    if (on_kwin()) {
        return move_on_kwin(pixel);
    }
    // Asked for only to refuse early when there is no pointer manager; the motion itself goes
    // through the output's own pointer.
    const Result<zwlr_virtual_pointer_v1*> any = seat_pointer();
    if (!any) {
        return any.status();
    }
    if (Status done = round_trip_until_described(); !done) {
        return done;
    }
    // The result holds the index of the output and the point within it. A pixel in a gap between
    // outputs belongs to none and is refused, not moved to the nearest edge.
    const std::optional<OutputPoint> target = output_at(output_infos(), pixel);
    if (!target) {
        return refused("no output holds the point " + std::to_string(pixel.x) + ", " +
                       std::to_string(pixel.y));
    }
    // The index came from output_infos() and is used on described_outputs(). That holds because no
    // events are dispatched between the two calls; a round trip in between could shift the list.
    Output& output = *described_outputs()[target->output];
    const Result<zwlr_virtual_pointer_v1*> pointer = pointer_of(output);
    if (!pointer) {
        return pointer.status();
    }
    // The extents are the output's physical pixels, so the point is reached to the pixel even at
    // scale 2, where a logical pixel is two.
    const Size extent = desktop_monitors({output.info()}).front().size;
    // The position is read as a share of the extents: x 960 with a width of 1920 is the middle of
    // the output.
    zwlr_virtual_pointer_v1_motion_absolute(
        *pointer, now_ms(), static_cast<std::uint32_t>(target->pixel.x),
        static_cast<std::uint32_t>(target->pixel.y), extent.width, extent.height);
    // Closes the group of events; a compositor may hold back the motion until the frame arrives.
    zwlr_virtual_pointer_v1_frame(*pointer);
    return round_trip();
}

Status WaylandDesktopConnection::move_by(std::int32_t dx, std::int32_t dy) {
    std::lock_guard lock(mutex_);
    // If connecting fails, control falls through to seat_pointer, whose status is then what the
    // caller gets. The other relative actions below take the same path. No layout is fetched, as a
    // relative move does not depend on it.
    if (Status connected = connect(); connected && on_kwin()) {
        fake_input_.move_by(dx, dy);
        return round_trip();
    }
    const Result<zwlr_virtual_pointer_v1*> pointer = seat_pointer();
    if (!pointer) {
        return pointer.status();
    }
    // The protocol carries distances as fixed-point numbers with 8 fractional bits, so a dx of 10
    // is sent as 2560.
    zwlr_virtual_pointer_v1_motion(*pointer, now_ms(), wl_fixed_from_int(dx),
                                   wl_fixed_from_int(dy));
    zwlr_virtual_pointer_v1_frame(*pointer);
    return round_trip();
}

// Sends one edge only: a click takes two calls, and a press without its release leaves the button
// held. The code is passed on unchanged and is a Linux input code, such as BTN_LEFT (0x110).
Status WaylandDesktopConnection::button(std::uint32_t code, bool pressed) {
    std::lock_guard lock(mutex_);
    if (Status connected = connect(); connected && on_kwin()) {
        fake_input_.button(code, pressed);
        return round_trip();
    }
    const Result<zwlr_virtual_pointer_v1*> pointer = seat_pointer();
    if (!pointer) {
        return pointer.status();
    }
    zwlr_virtual_pointer_v1_button(*pointer, now_ms(), code,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(*pointer);
    return round_trip();
}

// Turns the wheel by whole steps; the sign gives the direction, and on the vertical axis positive
// is down.
Status WaylandDesktopConnection::scroll(std::uint32_t axis, std::int32_t steps) {
    std::lock_guard lock(mutex_);
    if (Status connected = connect(); connected && on_kwin()) {
        fake_input_.scroll(axis, steps);
        return round_trip();
    }
    const Result<zwlr_virtual_pointer_v1*> pointer = seat_pointer();
    if (!pointer) {
        return pointer.status();
    }
    // A wheel step is 15 units of scroll distance, as libinput reports a mouse wheel.
    constexpr std::int32_t DISTANCE_PER_STEP = 15;
    zwlr_virtual_pointer_v1_axis_source(*pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    // Carries the distance and the step count together, for applications that scroll smoothly and
    // those that count notches: 3 steps give a distance of 45, sent as 11520 in fixed point, and a
    // count of 3.
    zwlr_virtual_pointer_v1_axis_discrete(*pointer, now_ms(), axis,
                                          wl_fixed_from_int(steps * DISTANCE_PER_STEP), steps);
    zwlr_virtual_pointer_v1_frame(*pointer);
    return round_trip();
}

} // namespace zentrivo::linux_desktop
