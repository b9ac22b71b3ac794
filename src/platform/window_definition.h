#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace zentrivo {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Everything the window shell needs to create one page window. Sizes are logical pixels.
struct WindowDefinition {
    std::string label;
    std::string title;
    std::string page = "index.html";
    Size inner_size;
    std::optional<Size> min_inner_size;
    bool visible = true;
    bool centered = false;
    bool focused = true;
    bool focusable = true;
    bool decorations = true;
    bool transparent = false;
    std::optional<Rgba> background;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool shadow = true;
    // The window paints its picture itself, where the platform has a painter for it (the Linux
    // overlay's grid); its page then only decides what the picture is. A platform without one
    // leaves the drawing to the page.
    bool paints_natively = false;
};

} // namespace zentrivo
