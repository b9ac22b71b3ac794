#pragma once

#include <cstdint>
#include <gtk/gtk.h>

namespace zentrivo::linux_desktop {

// The hook's virtual key of a GDK key event: the thirty alphabet keys by their place on the
// keyboard, every other key by the symbol its unshifted level types, as the X11 hook names them.
std::uint32_t gdk_key_virtual_key(const GdkEventKey& event);

} // namespace zentrivo::linux_desktop
