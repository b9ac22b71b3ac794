#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/linux/gnome/gnome_desktop.h"
#include "platform/linux/gnome/gnome_shell_bridge.h"
#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/pointer_refusal_report.h"
#include "platform/mouse_input.h"

namespace zentrivo::linux_desktop {

// Synthesised pointer input through GNOME Shell's virtual pointer, which the extension holds for
// the program: a point of the program's desktop goes to GNOME's logical space (fractions kept,
// so a physical pixel of a scaled monitor is reached exactly), buttons and wheel notches as the
// shell's own.
class GnomePointerMouse final : public MouseInputSink {
public:
    // `on_refused` runs after every refused action: the program closes the overlay then, which
    // would otherwise wait for a point the pointer cannot reach.
    GnomePointerMouse(GnomeShellBridge& bridge, GnomeDesktop& desktop,
                      std::function<void()> on_refused = {})
        : bridge_(bridge), desktop_(desktop), reported_(std::move(on_refused)) {}

    Status move_to(Point pixel) noexcept override;
    Status move_by(std::int32_t dx, std::int32_t dy) noexcept override;
    Status press(MouseButton button) noexcept override;
    Status release(MouseButton button) noexcept override;
    Status turn_wheel(WheelAxis axis, std::int32_t amount) noexcept override;

private:
    GnomeShellBridge& bridge_;
    GnomeDesktop& desktop_;
    PointerRefusalReport reported_;
    std::mutex wheel_mutex_;
    WheelNotches wheel_;
};

} // namespace zentrivo::linux_desktop
