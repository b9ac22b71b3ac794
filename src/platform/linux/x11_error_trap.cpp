#include "platform/linux/x11_error_trap.h"

#include "platform/linux/x11_api.h"

#include <array>
#include <mutex>

namespace zentrivo::linux_desktop {
namespace {

std::mutex trap_in_use;
// Touched only by the thread holding `trap_in_use` and by the handler, which Xlib calls on the
// thread whose request failed: for the trapped connection, that is the same thread.
Display* trapped_display = nullptr;
std::optional<std::string> trapped_error;
int (*previous_handler)(Display*, XErrorEvent*) = nullptr;

std::string describe(Display* display, const XErrorEvent& error) {
    std::array<char, 256> description{};
    XGetErrorText(display, error.error_code, description.data(),
                  static_cast<int>(description.size()));
    return std::string(description.data()) + " (X error " + std::to_string(error.error_code) + ")";
}

int on_x_error(Display* display, XErrorEvent* error) {
    if (display == trapped_display) {
        if (!trapped_error) {
            trapped_error = describe(display, *error);
        }
        return 0;
    }
    return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
    trap_in_use.lock();
    trapped_display = display;
    trapped_error.reset();
    previous_handler = XSetErrorHandler(&on_x_error);
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_handler);
    trapped_display = nullptr;
    trap_in_use.unlock();
}

std::optional<std::string> X11ErrorTrap::first_error() {
    XSync(display_, False);
    return trapped_error;
}

} // namespace zentrivo::linux_desktop
