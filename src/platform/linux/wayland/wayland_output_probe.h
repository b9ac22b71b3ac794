#pragma once

#include <string_view>

#include "platform/status.h"

struct wl_display;
struct wl_compositor;
struct wl_shm;
struct wl_output;
struct zwlr_layer_shell_v1;

namespace zentrivo::linux_desktop {

// The text of a failure to learn the focused output: this, then the reason.
inline constexpr std::string_view FOCUSED_OUTPUT_UNKNOWN =
    "Unable to learn the compositor's focused output: ";

struct ProbeGlobals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layer_shell = nullptr;
};

// Maps a transparent 1 x 1 layer surface, which takes neither the pointer nor the keyboard,
// without asking for an output, and answers the output the compositor put it on; the surface is
// gone again when this returns. A compositor puts such a surface on its focused output.
Result<wl_output*> probe_focused_output(wl_display* display, ProbeGlobals globals);

} // namespace zentrivo::linux_desktop
