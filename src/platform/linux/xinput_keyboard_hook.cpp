#include "platform/linux/xinput_keyboard_hook.h"

#include "platform/linux/x11_api.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>

#include "platform/common/key_places.h"
#include "platform/linux/mouse_event_mapping.h"
#include "platform/linux/x11_error_trap.h"
#include "platform/linux/x11_key_grabs.h"
#include "platform/linux/x11_key_mapping.h"

namespace zentrivo::linux_desktop {
namespace {

Status hook_refused(const std::string& reason) {
    return failure(std::string(XINPUT_HOOK_INSTALL_FAILED) + reason);
}

std::string errno_text(const std::string& what, int code) {
    return what + ": " + std::strerror(code);
}

} // namespace

XInputKeyboardHook::XInputKeyboardHook() : wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Status XInputKeyboardHook::install(KeyEventHandler& handler) {
    if (!wake_.valid()) {
        return hook_refused(errno_text("cannot make its wake-up event", errno));
    }
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr) {
        return hook_refused("cannot open the X display \"" + std::string(XDisplayName(nullptr)) +
                            "\"");
    }
    int event_base = 0, error_base = 0;
    if (!XQueryExtension(display.get(), "XInputExtension", &xinput_opcode_, &event_base,
                         &error_base)) {
        return hook_refused("the X server has no XInputExtension");
    }
    // 2.2 is the version from which raw events reach root-window listeners even while another
    // client (or this one) holds a grab: the hook must see the keys it suppresses.
    int major = 2, minor = 2;
    if (XIQueryVersion(display.get(), &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 2)) {
        return hook_refused("the X server offers XInput " + std::to_string(major) + "." +
                            std::to_string(minor) + ", and 2.2 is needed");
    }
    unsigned char mask_bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask_bits, XI_RawKeyPress);
    XISetMask(mask_bits, XI_RawKeyRelease);
    // Buttons and wheel notches spoil a pending Left Shift tap (a Shift-click is no tap). Raw
    // events only observe: nothing is grabbed, and pointer motion is not selected at all.
    XISetMask(mask_bits, XI_RawButtonPress);
    XISetMask(mask_bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllDevices, sizeof mask_bits, mask_bits};
    {
        X11ErrorTrap trap(display.get());
        XISelectEvents(display.get(), DefaultRootWindow(display.get()), &mask, 1);
        if (const std::optional<std::string> error = trap.first_error()) {
            return hook_refused("the X server refused its raw key events: " + *error);
        }
    }
    display_ = std::move(display);
    handler_ = &handler;
    hook_thread_ = std::this_thread::get_id();
    load_keyboard_mapping();
    grab_emergency_toggle();
    apply_capture();
    installed_.store(true);
    return success();
}

std::string XInputKeyboardHook::start_timed_out_text() const {
    return std::string(XINPUT_HOOK_START_TIMED_OUT);
}

void XInputKeyboardHook::load_keyboard_mapping() {
    Display* display = display_.get();
    int min_keycode = 0, max_keycode = 0;
    XDisplayKeycodes(display, &min_keycode, &max_keycode);
    virtual_keys_.fill(0);
    for (int keycode = min_keycode; keycode <= max_keycode && keycode < 256; ++keycode) {
        const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
        virtual_keys_[static_cast<std::size_t>(keycode)] =
            keycode_virtual_key(static_cast<unsigned>(keycode), keysym);
    }
    // The grid's keys are taken by place, whatever the layout types there (so no grid key needs
    // Shift); the keys named by their function are taken wherever the layout puts them.
    capture_keycodes_.clear();
    for (const KeyPlace& place : alphabet_key_places()) {
        capture_keycodes_.push_back(static_cast<KeyCode>(place.scan_code + XKB_KEYCODE_OFFSET));
    }
    for (KeySym keysym : overlay_capture_keysyms()) {
        const KeyCode keycode = XKeysymToKeycode(display, keysym);
        if (keycode != 0 && std::find(capture_keycodes_.begin(), capture_keycodes_.end(),
                                      keycode) == capture_keycodes_.end()) {
            capture_keycodes_.push_back(keycode);
        }
    }
    pause_keycode_ = XKeysymToKeycode(display, XK_Pause);
}

void XInputKeyboardHook::grab_emergency_toggle() {
    // Ctrl+Alt+Pause is always the core's: no application may see it. When another client holds
    // it already, the toggle still works through the raw events; only the suppression is lost.
    if (pause_keycode_ != 0) {
        grab_key_with_lock_variants(display_.get(), pause_keycode_, ControlMask | Mod1Mask);
    }
}

void XInputKeyboardHook::apply_capture() {
    const bool wanted = capture_wanted_.load();
    bool applied = false;
    {
        std::lock_guard lock(applied_mutex_);
        applied = capture_applied_;
    }
    if (wanted == applied) {
        return;
    }
    for (KeyCode keycode : capture_keycodes_) {
        if (wanted) {
            grab_key_any_modifier(display_.get(), keycode);
        } else {
            ungrab_key_any_modifier(display_.get(), keycode);
        }
    }
    XSync(display_.get(), False);
    {
        std::lock_guard lock(applied_mutex_);
        capture_applied_ = wanted;
    }
    applied_changed_.notify_all();
}

void XInputKeyboardHook::capture_changed(bool capturing) noexcept {
    capture_wanted_.store(capturing);
    if (!installed_.load()) {
        // Before the hook exists its install grabs whatever was asked for last.
        return;
    }
    if (std::this_thread::get_id() == hook_thread_) {
        apply_capture();
        return;
    }
    if (!wake_.valid()) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    std::unique_lock lock(applied_mutex_);
    applied_changed_.wait_for(lock, std::chrono::milliseconds(200),
                              [&] { return capture_applied_ == capturing; });
}

void XInputKeyboardHook::handle_raw_key(int event_type, int keycode) {
    if (keycode < 0 || keycode >= 256) {
        return;
    }
    const std::uint32_t virtual_key = virtual_keys_[static_cast<std::size_t>(keycode)];
    if (virtual_key == 0) {
        return;
    }
    handler_->on_key_event(event_type == XI_RawKeyPress ? KeyMessage::press : KeyMessage::release,
                           virtual_key);
}

void XInputKeyboardHook::handle_raw_button(int event_type, int button) {
    if (const auto message = raw_button_message(event_type == XI_RawButtonPress, button)) {
        handler_->on_mouse_event(*message);
    }
}

void XInputKeyboardHook::handle_pending_events() {
    Display* display = display_.get();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            // Keycodes may have moved: release the old grabs, then grab the new keycodes.
            const bool capturing = capture_wanted_.load();
            capture_wanted_.store(false);
            apply_capture();
            load_keyboard_mapping();
            grab_emergency_toggle();
            capture_wanted_.store(capturing);
            apply_capture();
            continue;
        }
        // Key events of our own grabs arrive here too; the raw events already told the core.
        if (event.type != GenericEvent || event.xcookie.extension != xinput_opcode_ ||
            !XGetEventData(display, &event.xcookie)) {
            continue;
        }
        const int type = event.xcookie.evtype;
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        // Every key arrives once from its physical (slave) device; the copy that its master
        // device reports is skipped, and is not sent at all while a grab is active.
        if (raw->deviceid == raw->sourceid) {
            if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
                handle_raw_key(type, raw->detail);
            } else if (type == XI_RawButtonPress || type == XI_RawButtonRelease) {
                handle_raw_button(type, raw->detail);
            }
        }
        XFreeEventData(display, &event.xcookie);
    }
}

void XInputKeyboardHook::pump_messages() {
    pollfd watched[2] = {{ConnectionNumber(display_.get()), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    for (;;) {
        handle_pending_events();
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if ((watched[0].revents & (POLLERR | POLLHUP)) != 0) {
            return;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read_bytes = ::read(wake_.get(), &count, sizeof count);
            apply_capture();
        }
    }
}

} // namespace zentrivo::linux_desktop
