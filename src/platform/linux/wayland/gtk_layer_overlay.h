#pragma once

#include <gtk/gtk.h>

#include "platform/geometry.h"

namespace zentrivo::linux_desktop {

// Whether GDK speaks Wayland to the compositor.
bool gdk_is_wayland();

// Whether the compositor offers the layer shell (GNOME's does not: its Shell extension shows
// the overlay there).
bool layer_shell_supported();

// Makes a window that is not yet realised a layer-shell surface of the overlay layer: anchored to
// every edge of its output, over panels (exclusive zone -1), keyboard taken only while shown.
void make_layer_overlay(GtkWindow* window);
bool is_layer_overlay(GtkWindow* window);

// While shown the overlay takes the keyboard for itself, so no selection key reaches the
// application beneath; hidden it takes nothing.
void set_layer_keyboard(GtkWindow* window, bool exclusive);

// GDK's monitor with that logical rectangle (a size of 0 x 0 matches any), or null.
GdkMonitor* gdk_monitor_at(Point logical_position, Size logical_size);

// Puts the overlay on that monitor; null leaves the output to the compositor (its focused one).
// A shown window's surface is made anew there; with `anew` also when it is there already.
void set_layer_output(GtkWindow* window, GdkMonitor* monitor, bool anew = false);

} // namespace zentrivo::linux_desktop
