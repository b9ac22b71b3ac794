#pragma once

#include "platform/linux/x11_forward.h"
#include <optional>
#include <string>

namespace zentrivo::linux_desktop {

// Catches the X errors of one private connection while it lives, so that a refused request
// becomes a text instead of Xlib's default end of the process.
//
// Xlib has one error handler for the whole process, and GDK owns it for its own connection.
// The trap puts its handler in front for its lifetime and hands every error of any other
// connection on to the handler it replaced. One trap exists at a time; others wait for it.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
    ~X11ErrorTrap();

    // Waits until the server has answered every request sent so far, then answers the first
    // error among them, as "<name> (<description>) (X error <code>)".
    std::optional<std::string> first_error();

private:
    Display* display_;
};

} // namespace zentrivo::linux_desktop
