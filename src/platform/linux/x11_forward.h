#pragma once

// The X11 names that this platform's headers mention, declared without Xlib itself (see
// x11_api.h for why Xlib stays out of headers). X11/X.h has no macro that clashes.
#include <X11/X.h>

struct _XDisplay;
typedef struct _XDisplay Display;
union _XEvent;
typedef union _XEvent XEvent;
