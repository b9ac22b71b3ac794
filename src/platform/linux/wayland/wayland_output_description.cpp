/*
 * Publishes an output's pending description as a whole and reports whether readers see a
 * difference.
 */
#include "platform/linux/wayland/wayland_output_description.h"

namespace zentrivo::linux_desktop {

bool WaylandOutputDescription::close() {
    // Compared before the copy, which makes the two equal.
    const bool changed = !described_ || !(current_ == pending_);
    current_ = pending_;
    described_ = true;
    return changed;
}

} // namespace zentrivo::linux_desktop
