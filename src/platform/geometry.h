#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zentrivo {

// Physical pixels of the virtual desktop; negative left of and above the primary monitor.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
    double x = 0;
    double y = 0;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Monitor {
    std::optional<std::string> name;
    Point position;
    Size size;
    Point work_area_position;
    Size work_area_size;
    double scale_factor = 1.0;
};

// The rectangle that absolute mouse coordinates are normalised over.
struct VirtualDesktop {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

} // namespace zentrivo
