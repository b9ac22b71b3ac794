/*
 * Turns shortcut texts into key grabs on the root window and reports their presses and releases to
 * the handler. Registering parses the text, finds the keycode, takes the grab and only then
 * records it. From the first success on, a GDK filter compares key events with the records. The
 * records thus mirror the grabs held, and each one also remembers whether its key is down.
 */
#include "platform/linux/x11_shortcut_service.h"

#include "platform/linux/x11_api.h"

#include "platform/common/shortcut_text.h"
#include "platform/linux/x11_key_grabs.h"
#include "platform/linux/x11_key_mapping.h"

namespace zentrivo::linux_desktop {
namespace {

// The modifiers that take part in the comparison. Caps Lock and Num Lock state falls outside the
// mask, so a press that arrived through a lock variant of the grab still matches.
constexpr unsigned combination_modifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned modifier_mask(const ShortcutCombination& combination) {
    return (combination.ctrl ? ControlMask : 0u) | (combination.alt ? Mod1Mask : 0u) |
           (combination.shift ? ShiftMask : 0u) | (combination.meta ? Mod4Mask : 0u);
}

} // namespace

// The filter carries a bare pointer to this object, so it must not outlive it.
X11ShortcutService::~X11ShortcutService() {
    if (filter_installed_) {
        gdk_window_remove_filter(nullptr, &X11ShortcutService::filter, this);
    }
}

Display* X11ShortcutService::display() const {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    return gdk_x11_display_get_xdisplay(display);
}

// Records are dropped even when there is no display to release grabs on. A combination held down
// at this moment loses its held flag too, and its release is not reported.
Status X11ShortcutService::unregister_all() {
    Display* x_display = display();
    for (const Registration& registration : registrations_) {
        if (x_display != nullptr) {
            ungrab_key_with_lock_variants(x_display, registration.keycode, registration.modifiers);
        }
    }
    registrations_.clear();
    return success();
}

Status X11ShortcutService::register_shortcut(std::string_view text) {
    const Result<ShortcutCombination> combination = parse_shortcut_text(text);
    if (!combination) {
        return combination.status();
    }
    Display* x_display = display();
    if (x_display == nullptr) {
        return failure("Global shortcuts need an X11 display");
    }
    const std::optional<KeySym> keysym = shortcut_key_to_keysym(combination->key);
    // XKeysymToKeycode answers 0 when no key has the keysym, so an unknown key name and a key
    // missing from this keyboard end in the same message.
    const KeyCode keycode = keysym ? XKeysymToKeycode(x_display, *keysym) : 0;
    if (keycode == 0) {
        return failure("No key of this keyboard types \"" + combination->key + "\"");
    }
    const unsigned modifiers = modifier_mask(*combination);
    // Compared by key and modifiers rather than by text, so two spellings of one combination are
    // caught here before a second grab is asked for.
    for (const Registration& registration : registrations_) {
        if (registration.keycode == keycode && registration.modifiers == modifiers) {
            return failure("\"" + std::string(text) + "\" is already registered");
        }
    }
    // A refusal leaves no partial grab behind, so the error returns need no cleanup.
    const int error = grab_key_with_lock_variants(x_display, keycode, modifiers);
    if (error == X_BAD_ACCESS) {
        return failure("\"" + std::string(text) +
                       "\" is already taken by another program (X error BadAccess)");
    }
    if (error != 0) {
        return failure("The X server refused to grab \"" + std::string(text) + "\" (X error " +
                       std::to_string(error) + ")");
    }
    if (!filter_installed_) {
        gdk_window_add_filter(nullptr, &X11ShortcutService::filter, this);
        filter_installed_ = true;
    }
    registrations_.push_back({std::string(text), keycode, modifiers, false});
    return success();
}

GdkFilterReturn X11ShortcutService::filter(GdkXEvent* native, GdkEvent*, gpointer self) {
    return static_cast<X11ShortcutService*>(self)->on_x_event(*static_cast<XEvent*>(native));
}

GdkFilterReturn X11ShortcutService::on_x_event(const XEvent& event) {
    if (event.type != KeyPress && event.type != KeyRelease) {
        return GDK_FILTER_CONTINUE;
    }
    const XKeyEvent& key = event.xkey;
    // Events of the root grabs are reported on the root window itself; keys typed into the
    // program's own windows differ here and pass through.
    if (key.window != key.root) {
        return GDK_FILTER_CONTINUE;
    }
    for (Registration& registration : registrations_) {
        if (registration.keycode != key.keycode) {
            continue;
        }
        const bool pressed =
            event.type == KeyPress && (key.state & combination_modifiers) == registration.modifiers;
        // A release is matched by key and held flag, without modifiers. With Ctrl+K the user may
        // let go of Ctrl first, and the release of K then arrives without ControlMask but must
        // still be reported.
        const bool released = event.type == KeyRelease && registration.held;
        if (!pressed && !released) {
            continue;
        }
        registration.held = pressed;
        // The handler may change the registrations, so it gets its own copy of the text.
        const std::string text = registration.text;
        if (handler_) {
            handler_(text, pressed ? ShortcutState::pressed : ShortcutState::released);
        }
        // Leaving at once matters as well as consuming the event: the handler may have changed
        // registrations_, which would make the loop's iterators and the registration reference
        // invalid.
        return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
}

} // namespace zentrivo::linux_desktop
