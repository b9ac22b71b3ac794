#pragma once

#include "platform/linux/wayland/wayland_desktop_layout.h"

namespace zentrivo::linux_desktop {

// What wl_output and xdg-output say about one output comes as separate events (mode, scale,
// logical position and size, name), and `done` closes each change. Readers see only what the
// last `done` closed: never half of a change (a new scale with the old mode), and nothing at all
// of an output that has not been described once, which a client that has just bound it cannot
// place yet.
class WaylandOutputDescription {
public:
    // Where the events write.
    WaylandOutputInfo& pending() { return pending_; }
    // `done`: the pending description becomes the output's. True when that changed anything
    // readers see, the first description included.
    bool close();

    bool described() const { return described_; }
    const WaylandOutputInfo& info() const { return current_; }

private:
    WaylandOutputInfo pending_;
    WaylandOutputInfo current_;
    bool described_ = false;
};

} // namespace zentrivo::linux_desktop
