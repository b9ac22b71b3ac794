// The witness of the Wayland tests: an application window (xdg-shell toplevel, one colour) that
// reports every pointer and keyboard event it receives, so that a test can tell where a click
// landed and which keys reached the application.
//
//   zentrivo-wl-witness [--app-id ID] [--color RRGGBB] [--fullscreen]
//
// --fullscreen asks for fullscreen on the compositor's choice of output from the start, for
// compositors the test cannot command (KWin); under sway the test places the window itself.
//
// One line per event on standard output, each starting with the CLOCK_MONOTONIC time in seconds
// (the clock of Python's time.monotonic):
//   <t> ready
//   <t> seat pointer | seat keyboard           the seat offered that device (first time only)
//   <t> configure <width> <height>             the logical size the compositor gave
//   <t> output enter <name> | output leave <name>
//   <t> pointer enter <x> <y> | pointer leave | pointer motion <x> <y>
//   <t> pointer button press|release <evdev code> at <x> <y>
//   <t> pointer axis vertical|horizontal <value> | pointer axis discrete <axis> <steps>
//   <t> keyboard enter | keyboard leave
//   <t> key press|release <evdev code> <keysym name>
//   <t> modifiers <depressed> <latched> <locked> <group>
// Coordinates are the surface's own, in logical pixels with two decimals; the window is
// placed by the test (fullscreen on one output), so they convert to the layout's coordinates by
// adding the output's logical position.
#include "xdg-shell-client-protocol.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

void report(const char* format, ...) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%ld.%06ld ", static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
    std::fflush(stdout);
}

struct Output {
    wl_output* output = nullptr;
    std::string name;
};

struct Witness {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::vector<Output*> outputs;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    uint32_t colour = 0x406080;
    int width = 0;
    int height = 0;
    int pending_width = 0;
    int pending_height = 0;
    bool closed = false;
    double x = 0;
    double y = 0;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
};

// Outputs: named (wl_output version 4) so that a test reads which one the window is on.
void output_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                     const char*, int32_t) {}
void output_mode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void output_done(void*, wl_output*) {}
void output_scale(void*, wl_output*, int32_t) {}
void output_name(void* data, wl_output*, const char* name) {
    static_cast<Output*>(data)->name = name;
}
void output_description(void*, wl_output*, const char*) {}
const wl_output_listener output_listener = {output_geometry, output_mode, output_done,
                                            output_scale,    output_name, output_description};

const char* output_name_of(Witness* witness, wl_output* output) {
    for (Output* known : witness->outputs) {
        if (known->output == output) {
            return known->name.empty() ? "unnamed" : known->name.c_str();
        }
    }
    return "unknown";
}

void surface_enter(void* data, wl_surface*, wl_output* output) {
    report("output enter %s", output_name_of(static_cast<Witness*>(data), output));
}
void surface_leave(void* data, wl_surface*, wl_output* output) {
    report("output leave %s", output_name_of(static_cast<Witness*>(data), output));
}
const wl_surface_listener surface_listener = {surface_enter, surface_leave};

// One colour, in a shared memory buffer of the size the compositor asked for.
wl_buffer* paint(Witness* witness, int width, int height) {
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("zentrivo-witness", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        std::fprintf(stderr, "zentrivo-wl-witness: no shared memory for the buffer\n");
        std::exit(1);
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        std::fprintf(stderr, "zentrivo-wl-witness: cannot map the buffer\n");
        std::exit(1);
    }
    auto* words = static_cast<uint32_t*>(pixels);
    for (std::size_t index = 0; index < size / 4; ++index) {
        words[index] = witness->colour;
    }
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(witness->shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void wm_base_ping(void*, xdg_wm_base* wm_base, uint32_t serial) {
    xdg_wm_base_pong(wm_base, serial);
}
const xdg_wm_base_listener wm_base_listener = {wm_base_ping};

void xdg_surface_configure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* witness = static_cast<Witness*>(data);
    xdg_surface_ack_configure(surface, serial);
    const int width = witness->pending_width > 0 ? witness->pending_width : 640;
    const int height = witness->pending_height > 0 ? witness->pending_height : 480;
    if (width != witness->width || height != witness->height || witness->buffer == nullptr) {
        if (witness->buffer != nullptr) {
            wl_buffer_destroy(witness->buffer);
        }
        witness->buffer = paint(witness, width, height);
        witness->width = width;
        witness->height = height;
        wl_surface_attach(witness->surface, witness->buffer, 0, 0);
        wl_surface_damage_buffer(witness->surface, 0, 0, width, height);
        report("configure %d %d", width, height);
    }
    wl_surface_commit(witness->surface);
}
const xdg_surface_listener xdg_surface_listener_ = {xdg_surface_configure};

void toplevel_configure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* witness = static_cast<Witness*>(data);
    witness->pending_width = width;
    witness->pending_height = height;
}
void toplevel_close(void* data, xdg_toplevel*) {
    static_cast<Witness*>(data)->closed = true;
}
void toplevel_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close,
                                                 toplevel_bounds, toplevel_capabilities};

// The pointer.
void pointer_enter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto* witness = static_cast<Witness*>(data);
    witness->x = wl_fixed_to_double(x);
    witness->y = wl_fixed_to_double(y);
    report("pointer enter %.2f %.2f", witness->x, witness->y);
}
void pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) {
    report("pointer leave");
}
void pointer_motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* witness = static_cast<Witness*>(data);
    witness->x = wl_fixed_to_double(x);
    witness->y = wl_fixed_to_double(y);
    report("pointer motion %.2f %.2f", witness->x, witness->y);
}
void pointer_button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    auto* witness = static_cast<Witness*>(data);
    report("pointer button %s %u at %.2f %.2f",
           state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release", button, witness->x,
           witness->y);
}
const char* axis_name(uint32_t axis) {
    return axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? "vertical" : "horizontal";
}
void pointer_axis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
    report("pointer axis %s %.2f", axis_name(axis), wl_fixed_to_double(value));
}
void pointer_frame(void*, wl_pointer*) {}
void pointer_axis_source(void*, wl_pointer*, uint32_t) {}
void pointer_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointer_axis_discrete(void*, wl_pointer*, uint32_t axis, int32_t steps) {
    report("pointer axis discrete %s %d", axis_name(axis), steps);
}
// Bound at version 5: the high-resolution wheel events of version 8 never come.
void pointer_axis_value120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener pointer_listener = {
    pointer_enter,         pointer_leave,        pointer_motion,      pointer_button,
    pointer_axis,          pointer_frame,        pointer_axis_source, pointer_axis_stop,
    pointer_axis_discrete, pointer_axis_value120};

// The keyboard: key names come from the keymap the compositor hands over.
void keyboard_keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* witness = static_cast<Witness*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            xkb_keymap* keymap =
                xkb_keymap_new_from_string(witness->xkb, static_cast<const char*>(text),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            if (keymap != nullptr) {
                xkb_state_unref(witness->state);
                xkb_keymap_unref(witness->keymap);
                witness->keymap = keymap;
                witness->state = xkb_state_new(keymap);
            }
        }
    }
    close(fd);
}
void keyboard_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    report("keyboard enter");
}
void keyboard_leave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    report("keyboard leave");
}
void keyboard_key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto* witness = static_cast<Witness*>(data);
    char name[64] = "unknown";
    if (witness->keymap != nullptr) {
        // The key's unshifted symbol, so that a test names keys the same way at any modifier.
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(witness->keymap, key + 8, 0, 0, &syms) > 0) {
            xkb_keysym_get_name(syms[0], name, sizeof name);
        }
    }
    report("key %s %u %s", state == WL_KEYBOARD_KEY_STATE_PRESSED ? "press" : "release", key, name);
}
void keyboard_modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group) {
    report("modifiers %u %u %u %u", depressed, latched, locked, group);
}
void keyboard_repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboard_listener = {keyboard_keymap,    keyboard_enter,
                                                keyboard_leave,     keyboard_key,
                                                keyboard_modifiers, keyboard_repeat_info};

// A headless compositor has no pointer or keyboard until a virtual one is created: the devices
// are taken when the seat first offers them, and kept while it has them.
void seat_capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* witness = static_cast<Witness*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && witness->pointer == nullptr) {
        witness->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(witness->pointer, &pointer_listener, witness);
        report("seat pointer");
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && witness->keyboard == nullptr) {
        witness->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(witness->keyboard, &keyboard_listener, witness);
        report("seat keyboard");
    }
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {seat_capabilities, seat_name};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
    auto* witness = static_cast<Witness*>(data);
    const auto bind = [&](const wl_interface* type, uint32_t wanted) {
        return wl_registry_bind(registry, name, type, version < wanted ? version : wanted);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        witness->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        witness->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        witness->wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(witness->wm_base, &wm_base_listener, witness);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && witness->seat == nullptr) {
        witness->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto* output = new Output;
        output->output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
        wl_output_add_listener(output->output, &output_listener, output);
        witness->outputs.push_back(output);
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

uint32_t parse_colour(const char* text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (end == text || *end != '\0' || value > 0xffffff) {
        std::fprintf(stderr, "zentrivo-wl-witness: --color takes RRGGBB, not \"%s\"\n", text);
        std::exit(2);
    }
    return static_cast<uint32_t>(value);
}

} // namespace

int main(int argc, char** argv) {
    Witness witness;
    const char* app_id = "zentrivo-witness";
    bool fullscreen = false;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--fullscreen") == 0) {
            fullscreen = true;
        } else if (std::strcmp(argv[index], "--app-id") == 0 && index + 1 < argc) {
            app_id = argv[++index];
        } else if (std::strcmp(argv[index], "--color") == 0 && index + 1 < argc) {
            witness.colour = parse_colour(argv[++index]);
        }
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "zentrivo-wl-witness: cannot connect to the Wayland compositor\n");
        return 1;
    }
    witness.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &witness);
    wl_display_roundtrip(display);
    if (witness.compositor == nullptr || witness.shm == nullptr || witness.wm_base == nullptr ||
        witness.seat == nullptr) {
        std::fprintf(stderr, "zentrivo-wl-witness: the compositor lacks a core global\n");
        return 1;
    }
    wl_seat_add_listener(witness.seat, &seat_listener, &witness);
    // The output names and the seat's devices arrive with the second round trip.
    wl_display_roundtrip(display);

    witness.surface = wl_compositor_create_surface(witness.compositor);
    wl_surface_add_listener(witness.surface, &surface_listener, &witness);
    xdg_surface* shell_surface = xdg_wm_base_get_xdg_surface(witness.wm_base, witness.surface);
    xdg_surface_add_listener(shell_surface, &xdg_surface_listener_, &witness);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, &witness);
    xdg_toplevel_set_app_id(toplevel, app_id);
    xdg_toplevel_set_title(toplevel, app_id);
    if (fullscreen) {
        xdg_toplevel_set_fullscreen(toplevel, nullptr);
    }
    wl_surface_commit(witness.surface);
    report("ready");
    while (!witness.closed && wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
