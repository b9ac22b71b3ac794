#pragma once

#include <cstdint>
#include <span>

namespace zentrivo {

// The 128 x 128 RGBA PNG of the application icon: the tray icon and the settings window's icon.
extern const std::span<const std::uint8_t> TRAY_ICON_PNG;
// The same picture at 32 x 32, raw RGBA, fully opaque: every window that sets no icon gets it.
extern const std::span<const std::uint8_t> DEFAULT_WINDOW_ICON_RGBA;

} // namespace zentrivo
