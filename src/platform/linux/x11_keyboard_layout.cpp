/*
 * Keeps a ready set of key labels in step with the X server's keymap and active group. Once
 * follow_gdk_display has set up XKB, a GDK event filter passes events to handle_x_event. A group
 * change relabels from the keymap already held, whereas a keymap change marks it stale and queues
 * one idle reload. key_labels reloads on the spot if the labels are asked for before that idle
 * call has run.
 */
#include "platform/linux/x11_keyboard_layout.h"

#include "platform/linux/x11_api.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/common/key_places.h"
#include "platform/linux/xkb_key_labels.h"

namespace zentrivo::linux_desktop {
namespace {

// Watches without consuming: the event goes on to GDK, which follows the keyboard through the same
// events.
GdkFilterReturn follow_xkb_events(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    static_cast<X11KeyboardLayout*>(self)->handle_x_event(*static_cast<XEvent*>(xevent));
    return GDK_FILTER_CONTINUE;
}

} // namespace

void X11KeyboardLayout::KeymapFree::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

void X11KeyboardLayout::ContextFree::operator()(xkb_context* context) const {
    xkb_context_unref(context);
}

X11KeyboardLayout::X11KeyboardLayout() : labels_(us_key_labels()) {}

// display_ doubles as the sign that the filter was added. The filter holds a bare pointer to this
// object and so must go before the object does.
X11KeyboardLayout::~X11KeyboardLayout() {
    if (display_ != nullptr) {
        gdk_window_remove_filter(nullptr, &follow_xkb_events, this);
    }
}

// Does nothing once it has succeeded. Every early return leaves display_ null, so the US labels
// stay in place and a later call may try again.
void X11KeyboardLayout::follow_gdk_display() {
    GdkDisplay* gdk_display = gdk_display_get_default();
    if (display_ != nullptr || gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) {
        return;
    }
    Display* display = gdk_x11_display_get_xdisplay(gdk_display);
    xcb_connection_t* connection = XGetXCBConnection(display);
    // major and minor go in as the versions the client was built with and come back as the
    // server's, hence variables rather than constants.
    int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &xkb_event_base_, &error_base, &major, &minor) ||
        !xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        return;
    }
    context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    device_ = xkb_x11_get_core_keyboard_device_id(connection);
    // A negative device id is xkbcommon's failure value.
    if (context_ == nullptr || device_ < 0) {
        return;
    }
    // Set only after the steps that can fail, because handle_x_event and the destructor take a
    // non-null display_ to mean that following has begun.
    display_ = display;
    // Only the bits named here change: whatever GDK selected for itself stays selected.
    constexpr unsigned long keymap_events = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, keymap_events, keymap_events);
    // Limiting state events to the group spares an event for each press of a modifier key.
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                          XkbGroupStateMask);
    gdk_window_add_filter(nullptr, &follow_xkb_events, this);
    // Events tell of changes only, so the group already active has to be read once. Doing this
    // after selecting the events leaves no gap in which a change could be missed.
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) == Success) {
        group_ = state.group;
    }
    reload_keymap();
}

KeyLabels X11KeyboardLayout::key_labels() {
    if (keymap_stale_) {
        reload_keymap();
    }
    return labels_;
}

gboolean X11KeyboardLayout::reload_when_idle(gpointer self) {
    auto* layout = static_cast<X11KeyboardLayout*>(self);
    // key_labels may have reloaded already, in which case the flag is clear and there is nothing
    // left to do.
    if (layout->keymap_stale_) {
        layout->reload_keymap();
    }
    return G_SOURCE_REMOVE;
}

void X11KeyboardLayout::handle_x_event(const XEvent& event) {
    // All XKB events share the one event type found at setup; the kind is in xkb_type.
    if (display_ == nullptr || event.type != xkb_event_base_) {
        return;
    }
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    switch (xkb.any.xkb_type) {
    case XkbStateNotify:
        if ((xkb.state.changed & XkbGroupStateMask) != 0 &&
            static_cast<std::uint32_t>(xkb.state.group) != group_) {
            group_ = static_cast<std::uint32_t>(xkb.state.group);
            relabel();
        }
        break;
    case XkbNewKeyboardNotify:
    case XkbMapNotify:
        // A new layout arrives as a burst of these; the keymap is read once, when it is over.
        if (!keymap_stale_) {
            keymap_stale_ = true;
            g_idle_add(&X11KeyboardLayout::reload_when_idle, this);
        }
        break;
    default:
        break;
    }
}

void X11KeyboardLayout::reload_keymap() {
    // reset releases the previous keymap. If the new one cannot be read, keymap_ is null and
    // relabel falls back to the US labels.
    keymap_stale_ = false;
    keymap_.reset(xkb_x11_keymap_new_from_device(context_.get(), XGetXCBConnection(display_),
                                                 device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    relabel();
}

void X11KeyboardLayout::relabel() {
    labels_ = keymap_ != nullptr ? xkb_key_labels(keymap_.get(), group_) : us_key_labels();
}

} // namespace zentrivo::linux_desktop
