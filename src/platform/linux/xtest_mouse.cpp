#include "platform/linux/xtest_mouse.h"

#include "platform/linux/x11_api.h"

#include <string>

namespace zentrivo::linux_desktop {
namespace {

// The pointer's events go in through XTest, so a refusal names it, the way Windows' names
// SendInput.
Status xtest_refused(const std::string& reason) {
    return failure("Unable to send pointer input through XTest: " + reason);
}

} // namespace

Status XTestMouse::connect() {
    if (display_ != nullptr) {
        return success();
    }
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr) {
        return xtest_refused("cannot open the X display \"" + std::string(XDisplayName(nullptr)) +
                             "\"");
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
        return xtest_refused("the X server has no XTEST extension");
    }
    // The user's own mouse must keep working while the program's events go in.
    XTestGrabControl(display.get(), True);
    display_ = std::move(display);
    return success();
}

Point XTestMouse::pointer_position() {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned mask = 0;
    XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root, &child, &root_x,
                  &root_y, &window_x, &window_y, &mask);
    return {root_x, root_y};
}

template <class Fake> Status XTestMouse::send(Fake fake) noexcept {
    std::lock_guard lock(mutex_);
    if (Status connected = connect(); !connected) {
        return connected;
    }
    fake(display_.get());
    // A round trip, so that the event has reached the server when the caller goes on (the core
    // waits a fixed time between a move and the click that follows it).
    XSync(display_.get(), False);
    return success();
}

Status XTestMouse::move_to(Point pixel) noexcept {
    return send([&](Display* display) {
        XTestFakeMotionEvent(display, -1, clamp_to_wire(pixel.x), clamp_to_wire(pixel.y),
                             CurrentTime);
    });
}

Status XTestMouse::move_by(std::int32_t dx, std::int32_t dy) noexcept {
    // From the pointer's own position rather than as relative motion, which the server would
    // accelerate.
    return send([&](Display* display) {
        const Point pointer = pointer_position();
        XTestFakeMotionEvent(display, -1, clamp_to_wire(std::int64_t{pointer.x} + dx),
                             clamp_to_wire(std::int64_t{pointer.y} + dy), CurrentTime);
    });
}

Status XTestMouse::press(MouseButton button) noexcept {
    return send([&](Display* display) {
        XTestFakeButtonEvent(display, x_button(button), True, CurrentTime);
    });
}

Status XTestMouse::release(MouseButton button) noexcept {
    return send([&](Display* display) {
        XTestFakeButtonEvent(display, x_button(button), False, CurrentTime);
    });
}

Status XTestMouse::turn_wheel(WheelAxis axis, std::int32_t amount) noexcept {
    return send([&](Display* display) {
        const WheelClicks clicks = wheel_.turn(axis, amount);
        for (std::int32_t i = 0; i < clicks.count; ++i) {
            XTestFakeButtonEvent(display, clicks.button, True, CurrentTime);
            XTestFakeButtonEvent(display, clicks.button, False, CurrentTime);
        }
    });
}

} // namespace zentrivo::linux_desktop
