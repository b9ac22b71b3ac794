/*
 * Gives the Linux tests a real X window that records its events and a source of synthetic keys and
 * clicks, each on a connection of its own. Faked input travels through the X server to the window,
 * so a test sees it only by collecting afterwards. Requests end with XSync, so the server has
 * processed them before the caller goes on. A separate polling helper serves conditions that come
 * true through the GLib main loop.
 */
#include "x_test_support.h"

#include "platform/linux/x11_api.h"

#include <glib.h>
#include <stdexcept>
#include <thread>

namespace zentrivo::linux_desktop::testing {
namespace {

// With a null name Xlib takes the display from DISPLAY. A failed open throws, so neither class is
// ever built around a null connection.
DisplayPtr open_display() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr) {
        throw std::runtime_error("no X display");
    }
    return display;
}

std::string keysym_name(XKeyEvent& event) {
    // Index 0 is the unshifted keysym, so the A key is recorded as "a" even while Shift is held.
    const KeySym keysym = XLookupKeysym(&event, 0);
    const char* name = XKeysymToString(keysym);
    return name != nullptr ? name : "unknown";
}

} // namespace

RecordingWindow::RecordingWindow() : display_(open_display()) {
    Display* display = display_.get();
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            FocusChangeMask | StructureNotifyMask;
    // Keeps a window manager from moving, resizing or decorating the window, which has to cover
    // the screen from 0,0.
    attributes.override_redirect = True;
    window_ =
        XCreateWindow(display, RootWindow(display, screen), 0, 0,
                      static_cast<unsigned>(DisplayWidth(display, screen)),
                      static_cast<unsigned>(DisplayHeight(display, screen)), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
    XMapRaised(display, window_);
    XEvent event;
    // Setting the focus on a window that is not yet viewable is a BadMatch error, so the focus
    // waits for MapNotify, which StructureNotifyMask asks for.
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    take_focus();
    // Throws away the events of the setup, so that the first collect of a test holds only what the
    // test caused.
    collect();
}

RecordingWindow::~RecordingWindow() {
    XDestroyWindow(display_.get(), window_);
    XSync(display_.get(), False);
}

void RecordingWindow::take_focus() {
    XSetInputFocus(display_.get(), window_, RevertToParent, CurrentTime);
    XSync(display_.get(), False);
}

std::vector<std::string> RecordingWindow::collect(std::chrono::milliseconds quiet) {
    Display* display = display_.get();
    std::vector<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + quiet;
    while (std::chrono::steady_clock::now() < deadline) {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Each event, recorded or not, restarts the quiet period: with 150 ms, an event at 100
            // ms moves the end to 250 ms.
            deadline = std::chrono::steady_clock::now() + quiet;
            switch (event.type) {
            case KeyPress:
                lines.push_back("key press " + keysym_name(event.xkey));
                break;
            case KeyRelease:
                lines.push_back("key release " + keysym_name(event.xkey));
                break;
            case ButtonPress:
            case ButtonRelease:
                lines.push_back(std::string("button ") +
                                (event.type == ButtonPress ? "press " : "release ") +
                                std::to_string(event.xbutton.button) + " at " +
                                std::to_string(event.xbutton.x_root) + " " +
                                std::to_string(event.xbutton.y_root));
                break;
            case FocusOut:
                // A grab moves the focus only for its duration (NotifyGrab); that is not a loss.
                if (event.xfocus.mode == NotifyNormal) {
                    lines.push_back("focus out");
                }
                break;
            default:
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lines;
}

FakeKeyboard::FakeKeyboard() : display_(open_display()) {}

void FakeKeyboard::press(const std::string& keysym_name) {
    // Only the key is sent, not the shift level: a keysym that needs Shift comes out right only if
    // the caller presses Shift too.
    const KeyCode keycode = XKeysymToKeycode(display_.get(), XStringToKeysym(keysym_name.c_str()));
    XTestFakeKeyEvent(display_.get(), keycode, True, CurrentTime);
    XSync(display_.get(), False);
}

void FakeKeyboard::release(const std::string& keysym_name) {
    const KeyCode keycode = XKeysymToKeycode(display_.get(), XStringToKeysym(keysym_name.c_str()));
    XTestFakeKeyEvent(display_.get(), keycode, False, CurrentTime);
    XSync(display_.get(), False);
}

void FakeKeyboard::tap(const std::string& keysym_name) {
    press(keysym_name);
    release(keysym_name);
}

void FakeKeyboard::button(unsigned button, bool press) {
    XTestFakeButtonEvent(display_.get(), button, press ? True : False, CurrentTime);
    XSync(display_.get(), False);
}

void FakeKeyboard::click(unsigned button) {
    this->button(button, true);
    this->button(button, false);
}

void FakeKeyboard::pointer(int& x, int& y) {
    Window root = 0, child = 0;
    int window_x = 0, window_y = 0;
    unsigned mask = 0;
    // Root coordinates go to the caller, as in the recorded button lines; the other results are
    // discarded.
    XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root, &child, &x, &y,
                  &window_x, &window_y, &mask);
}

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // zero, and once more after the last pumping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // FALSE means no blocking: this runs the sources that are ready and stops, so the time
        // limit keeps being checked.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zentrivo::linux_desktop::testing
