#pragma once

// Every X11 header this platform uses, included in one place. Xlib defines `Status` as a macro
// for int, which would rewrite the program's own `Status` type wherever it appears after the
// include; the macro is removed once the X headers that need it have been read. Source files
// include X11 only through this header.
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <xcb/xcb.h>

#undef Status
