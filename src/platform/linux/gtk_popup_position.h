#pragma once

#include <gtk/gtk.h>
#include <optional>

#include "platform/geometry.h"

namespace zentrivo::linux_desktop {

// The position of a popup (override-redirect) window, kept on the X window itself.
//
// GTK remembers the last position it asked the server for and, when the window is mapped again,
// sends a move only if the position it now wants differs from that request. A move made while
// the window is shown goes straight to the server and is not recorded, so after "opened at x 0,
// moved to 1920 while shown, hidden, moved back to 0" GTK sees no change and the window stays
// at 1920. While hidden, GTK also answers the position it means to use at the next mapping,
// not the one the window has. No window manager stands between a popup and the server, so for
// these windows the program moves the X window itself and asks the server where it is.

bool is_popup(GtkWindow* window);

// Moves the window to `position` (device pixels) now, shown or hidden, and records it with GTK
// for its next mapping as well.
void move_popup(GtkWindow* window, Point position, int scale);

// Where the X window is (device pixels), shown or hidden; none before the window is realized.
std::optional<Point> popup_position(GtkWindow* window, int scale);

} // namespace zentrivo::linux_desktop
