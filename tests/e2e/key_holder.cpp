// Another program that holds a global key combination, as a desktop's own shortcuts do: it grabs
// Ctrl+Alt+<key> on the root window, prints "holding" and keeps the grab until it is killed.
//   zentrivo-key-holder <keysym name>
#include <X11/Xlib.h>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zentrivo-key-holder <keysym name>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const KeySym symbol = XStringToKeysym(argv[1]);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) {
        std::fprintf(stderr, "no key types %s\n", argv[1]);
        return 1;
    }
    XGrabKey(display, code, ControlMask | Mod1Mask, DefaultRootWindow(display), True, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}
