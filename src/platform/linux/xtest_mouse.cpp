#include "platform/linux/xtest_mouse.h"

#include "platform/linux/x11_api.h"

#include <cerrno>
#include <cstring>

namespace zentrivo::linux_desktop {

bool XTestMouse::connect(InjectionResult& failure_result) {
    if (display_ != nullptr) {
        return true;
    }
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr) {
        failure_result = {0, ECONNREFUSED, "Unable to open the X display"};
        return false;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
        failure_result = {0, ENOTSUP, "The X server has no XTEST extension"};
        return false;
    }
    // The user's own mouse must keep working while the program's events go in.
    XTestGrabControl(display.get(), True);
    display_ = std::move(display);
    return true;
}

VirtualDesktop XTestMouse::root_geometry() {
    Window root_return = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display_.get(), DefaultRootWindow(display_.get()), &root_return, &x, &y, &width,
                 &height, &border, &depth);
    return {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

Point XTestMouse::pointer_position() {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned mask = 0;
    XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root, &child, &root_x,
                  &root_y, &window_x, &window_y, &mask);
    return {root_x, root_y};
}

InjectionResult XTestMouse::send(const MouseInput& input) noexcept {
    std::lock_guard lock(mutex_);
    InjectionResult result;
    if (!connect(result)) {
        return result;
    }
    Display* display = display_.get();
    const Point pointer = MouseEventMapper::needs_pointer(input) ? pointer_position() : Point{};
    const VirtualDesktop desktop =
        (input.flags & mouse_flags::absolute) != 0 ? root_geometry() : VirtualDesktop{};
    for (const XPointerAction& action : mapper_.map(input, desktop, pointer)) {
        if (action.kind == XPointerAction::Kind::move_to) {
            XTestFakeMotionEvent(display, -1, action.position.x, action.position.y, CurrentTime);
        } else {
            XTestFakeButtonEvent(display, action.button, action.press ? True : False, CurrentTime);
        }
    }
    // A round trip, so that the event has reached the server when the caller goes on (the core
    // waits a fixed time between a move and the click that follows it).
    XSync(display, False);
    return {1, 0, {}};
}

VirtualDesktop XTestMouse::virtual_desktop() noexcept {
    std::lock_guard lock(mutex_);
    InjectionResult ignored;
    if (!connect(ignored)) {
        return {};
    }
    return root_geometry();
}

} // namespace zentrivo::linux_desktop
