#pragma once

#include "platform/linux/x11_forward.h"
#include <memory>

namespace zentrivo::linux_desktop {

// A private connection to the X server, closed with its owner.
struct DisplayCloser {
    void operator()(Display* display) const;
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Memory that Xlib handed over and that must go back through XFree.
struct XFreeDeleter {
    void operator()(void* memory) const;
};
template <class T> using XFreePtr = std::unique_ptr<T, XFreeDeleter>;

} // namespace zentrivo::linux_desktop
