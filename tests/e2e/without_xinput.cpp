// A stand-in for an X server without the XInput extension, which Xvfb cannot leave out: loaded
// into the program with LD_PRELOAD, it answers every question about "XInputExtension" with
// "not there" and hands every other one to Xlib.
#include <X11/Xlib.h>
#include <cstring>
#include <dlfcn.h>

extern "C" Bool XQueryExtension(Display* display, const char* name, int* major_opcode,
                                int* first_event, int* first_error) {
    if (name != nullptr && std::strcmp(name, "XInputExtension") == 0) {
        return False;
    }
    using Query = Bool (*)(Display*, const char*, int*, int*, int*);
    static const auto real = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XQueryExtension"));
    return real != nullptr ? real(display, name, major_opcode, first_event, first_error) : False;
}
