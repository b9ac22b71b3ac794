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
};

} // namespace zentrivo
