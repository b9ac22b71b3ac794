/*
 * Learns where the compositor puts a surface that names no output, by mapping one and waiting for
 * its enter event. The listeners run during the round trips and write into one state on the stack,
 * which is read after each trip. The order follows the layer shell protocol: a commit without a
 * buffer, the configure event, its acknowledgement, then a commit with a pixel, which maps the
 * surface. Owning pointers destroy the surface, its layer role and the buffer on every way out.
 */
#include "platform/linux/wayland/wayland_output_probe.h"

#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/posix/file_descriptor.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace zentrivo::linux_desktop {
namespace {

struct ProbeState {
    std::uint32_t serial = 0;
    bool configured = false;
    bool closed = false;
    wl_output* entered = nullptr;
};

void on_enter(void* data, wl_surface*, wl_output* output) {
    static_cast<ProbeState*>(data)->entered = output;
}
// Empty but needed: libwayland aborts when an event arrives for a null handler.
void on_leave(void*, wl_surface*, wl_output*) {}
constexpr wl_surface_listener SURFACE_LISTENER{on_enter, on_leave};

// The suggested size is ignored, since the probe stays 1 x 1; the serial is kept for the
// acknowledgement.
void on_configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t,
                  std::uint32_t) {
    auto* state = static_cast<ProbeState*>(data);
    state->serial = serial;
    state->configured = true;
}
void on_closed(void* data, zwlr_layer_surface_v1*) {
    static_cast<ProbeState*>(data)->closed = true;
}
constexpr zwlr_layer_surface_v1_listener LAYER_LISTENER{on_configure, on_closed};

// The destroy function is a template argument, so the deleter holds no state.
template <class Proxy, void (*Destroy)(Proxy*)> struct ProxyDeleter {
    void operator()(Proxy* proxy) const { Destroy(proxy); }
};
using SurfacePtr = std::unique_ptr<wl_surface, ProxyDeleter<wl_surface, wl_surface_destroy>>;
using LayerPtr =
    std::unique_ptr<zwlr_layer_surface_v1,
                    ProxyDeleter<zwlr_layer_surface_v1, zwlr_layer_surface_v1_destroy>>;
using BufferPtr = std::unique_ptr<wl_buffer, ProxyDeleter<wl_buffer, wl_buffer_destroy>>;

Status unknown(const std::string& reason) {
    return failure(std::string(FOCUSED_OUTPUT_UNKNOWN) + reason);
}

// One fully transparent pixel.
Result<BufferPtr> transparent_pixel(wl_shm* shm) {
    posix::FileDescriptor memory(::memfd_create("zentrivo-output-probe", MFD_CLOEXEC));
    // Growing the file fills it with zeros, and a zero ARGB8888 pixel has alpha 0. Four bytes are
    // one pixel, and also the stride.
    if (!memory.valid() || ::ftruncate(memory.get(), 4) != 0) {
        return unknown("cannot make the probe's pixel");
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, memory.get(), 4);
    BufferPtr buffer(wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_ARGB8888));
    // The buffer keeps the pool's memory alive, so the pool can go at once. The descriptor may
    // close on return too, as libwayland duplicates it when it queues the request.
    wl_shm_pool_destroy(pool);
    return buffer;
}

} // namespace

Result<wl_output*> probe_focused_output(wl_display* display, ProbeGlobals globals) {
    // Declared before the proxies, so it outlives the listeners that point to it.
    ProbeState state;
    const SurfacePtr surface(wl_compositor_create_surface(globals.compositor));
    wl_surface_add_listener(surface.get(), &SURFACE_LISTENER, &state);
    // An empty input region lets the pointer through; the surface copies it, so it can be
    // destroyed straight away.
    wl_region* nothing = wl_compositor_create_region(globals.compositor);
    wl_surface_set_input_region(surface.get(), nothing);
    wl_region_destroy(nothing);
    // The null output leaves the choice to the compositor. Declared after the surface, the layer
    // role is destroyed before it.
    const LayerPtr layer(zwlr_layer_shell_v1_get_layer_surface(
        globals.layer_shell, surface.get(), nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
        "zentrivo-output-probe"));
    zwlr_layer_surface_v1_add_listener(layer.get(), &LAYER_LISTENER, &state);
    zwlr_layer_surface_v1_set_size(layer.get(), 1, 1);
    // This commit carries no buffer: attaching one before the first configure is a protocol error.
    wl_surface_commit(surface.get());
    if (wl_display_roundtrip(display) < 0) {
        return unknown("the connection to the compositor was lost");
    }
    if (state.closed || !state.configured) {
        return unknown("the compositor did not place the probe surface");
    }
    // The acknowledgement has to precede the commit that attaches the pixel.
    zwlr_layer_surface_v1_ack_configure(layer.get(), state.serial);
    Result<BufferPtr> pixel = transparent_pixel(globals.shm);
    if (!pixel) {
        return pixel.status();
    }
    wl_surface_attach(surface.get(), pixel->get(), 0, 0);
    wl_surface_damage(surface.get(), 0, 0, 1, 1);
    wl_surface_commit(surface.get());
    // The compositor says where the surface went when it maps it; a second trip allows for one
    // that says so a little later.
    for (int trip = 0; trip < 2 && state.entered == nullptr; ++trip) {
        if (wl_display_roundtrip(display) < 0) {
            return unknown("the connection to the compositor was lost");
        }
    }
    if (state.entered == nullptr) {
        return unknown("the compositor put the probe surface on no output");
    }
    // This is one of the client's own bound outputs, so the caller can compare it with those it
    // holds; ownership does not pass.
    return state.entered;
}

} // namespace zentrivo::linux_desktop
