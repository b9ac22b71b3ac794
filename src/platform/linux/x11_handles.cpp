/*
 * Gives back what Xlib handed out through the matching Xlib call, and tolerates null when a
 * deleter is called directly.
 */
#include "platform/linux/x11_handles.h"

#include "platform/linux/x11_api.h"

namespace zentrivo::linux_desktop {

void DisplayCloser::operator()(Display* display) const {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

void XFreeDeleter::operator()(void* memory) const {
    if (memory != nullptr) {
        XFree(memory);
    }
}

} // namespace zentrivo::linux_desktop
