// A plain X11 window for the end-to-end tests: it covers the screen beneath everything else,
// takes the keyboard focus, and prints one line per event it receives on standard output:
//   ready <window id>
//   focus in | focus out
//   key press <keysym> | key release <keysym>
//   button press <n> at <x> <y> | button release <n> at <x> <y>
//     (followed by " with shift" while Shift is held, so a Shift-click shows as one)
// It never takes the focus back by itself, so a test can tell whether something stole it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            FocusChangeMask | StructureNotifyMask;
    attributes.background_pixel = 0x406080;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0,
                      static_cast<unsigned>(DisplayWidth(display, screen)),
                      static_cast<unsigned>(DisplayHeight(display, screen)), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    XStoreName(display, window, "zentrivo-test-window");
    XMapWindow(display, window);
    XLowerWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapNotify:
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            std::printf("ready %lu\n", window);
            break;
        case FocusIn:
            std::printf("focus in\n");
            break;
        case FocusOut:
            // While a grab is active the focus only seems to leave (NotifyGrab).
            if (event.xfocus.mode != NotifyNormal) {
                continue;
            }
            std::printf("focus out\n");
            break;
        case KeyPress:
        case KeyRelease: {
            const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            std::printf("key %s %s\n", event.type == KeyPress ? "press" : "release",
                        name != nullptr ? name : "unknown");
            break;
        }
        case ButtonPress:
        case ButtonRelease:
            std::printf("button %s %u at %d %d%s\n",
                        event.type == ButtonPress ? "press" : "release", event.xbutton.button,
                        event.xbutton.x_root, event.xbutton.y_root,
                        (event.xbutton.state & ShiftMask) != 0 ? " with shift" : "");
            break;
        default:
            break;
        }
        std::fflush(stdout);
    }
}
