/*
 * Grabs keys on the root window, either for one modifier combination whatever the lock keys'
 * state, or for every combination. Requests go through the XCB side of the Xlib connection, so
 * each grab's error comes back through its cookie and not through Xlib's error handler. Grabs are
 * sent as a batch before the first answer is awaited, which saves a roundtrip per grab.
 */
#include "platform/linux/x11_key_grabs.h"

#include "platform/linux/x11_api.h"

#include <cstdlib>
#include <vector>

namespace zentrivo::linux_desktop {
namespace {

// The modifier bits a user can hold; every combination of them is one grab.
constexpr unsigned holdable_modifiers[] = {ShiftMask, LockMask, ControlMask, Mod1Mask,
                                           Mod2Mask,  Mod4Mask, Mod5Mask};

xcb_void_cookie_t send_grab(xcb_connection_t* connection, xcb_window_t root, KeyCode keycode,
                            unsigned modifiers) {
    // Asynchronous modes keep keyboard and pointer events flowing while the grab is active.
    return xcb_grab_key_checked(connection, 0, root, static_cast<std::uint16_t>(modifiers), keycode,
                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
}

// Answers the error code of a checked request, 0 when it succeeded.
int check(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    if (error == nullptr) {
        return 0;
    }
    const int code = error->error_code;
    std::free(error);
    return code;
}

xcb_connection_t* connection_of(Display* display) {
    // Requests that Xlib still buffers must reach the server before ours.
    XFlush(display);
    // The XCB connection belongs to `display` and must not be closed on its own.
    return XGetXCBConnection(display);
}

} // namespace

// A grab matches the exact modifier state, so Caps Lock (LockMask) or Num Lock (usually Mod2Mask)
// would defeat a single one. ControlMask, 4, gives 4, 6, 20 and 22.
std::array<unsigned, 4> lock_variants(unsigned modifiers) {
    return {modifiers, modifiers | LockMask, modifiers | Mod2Mask, modifiers | LockMask | Mod2Mask};
}

int grab_key_with_lock_variants(Display* display, KeyCode keycode, unsigned modifiers) {
    xcb_connection_t* connection = connection_of(display);
    const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(display));
    std::vector<xcb_void_cookie_t> cookies;
    for (unsigned variant : lock_variants(modifiers)) {
        cookies.push_back(send_grab(connection, root, keycode, variant));
    }
    int first_error = 0;
    // Every cookie is checked, even after a failure, so that no error stays uncollected in the
    // connection.
    for (const xcb_void_cookie_t& cookie : cookies) {
        const int code = check(connection, cookie);
        if (first_error == 0) {
            first_error = code;
        }
    }
    // All or nothing: variants that were granted are released again. Ungrabbing one that was
    // refused does no harm.
    if (first_error != 0) {
        ungrab_key_with_lock_variants(display, keycode, modifiers);
    }
    return first_error;
}

void ungrab_key_with_lock_variants(Display* display, KeyCode keycode, unsigned modifiers) {
    xcb_connection_t* connection = connection_of(display);
    const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(display));
    for (unsigned variant : lock_variants(modifiers)) {
        xcb_ungrab_key(connection, keycode, root, static_cast<std::uint16_t>(variant));
    }
    // Nothing waits for an answer here, so without the flush the requests could sit in the buffer.
    xcb_flush(connection);
}

bool grab_key_any_modifier(Display* display, KeyCode keycode) {
    xcb_connection_t* connection = connection_of(display);
    const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(display));
    // One wildcard grab fails as a whole if another client holds the key with any combination. The
    // loop below then takes the combinations that are still free.
    if (check(connection, send_grab(connection, root, keycode, XCB_MOD_MASK_ANY)) == 0) {
        return true;
    }
    std::vector<xcb_void_cookie_t> cookies;
    // Seven modifiers give 128 combinations. Each bit of `bits` picks one array entry: 5 picks
    // entries 0 and 2, ShiftMask and ControlMask.
    constexpr unsigned combinations = 1u << std::size(holdable_modifiers);
    for (unsigned bits = 0; bits < combinations; ++bits) {
        unsigned modifiers = 0;
        for (std::size_t i = 0; i < std::size(holdable_modifiers); ++i) {
            if ((bits & (1u << i)) != 0) {
                modifiers |= holdable_modifiers[i];
            }
        }
        cookies.push_back(send_grab(connection, root, keycode, modifiers));
    }
    bool any = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        // `check` stands left of `||` so that it runs for each cookie even once `any` is true.
        any = check(connection, cookie) == 0 || any;
    }
    return any;
}

void ungrab_key_any_modifier(Display* display, KeyCode keycode) {
    xcb_connection_t* connection = connection_of(display);
    // The wildcard also releases grabs made one combination at a time, so both outcomes of
    // `grab_key_any_modifier` are undone here.
    xcb_ungrab_key(connection, keycode, static_cast<xcb_window_t>(DefaultRootWindow(display)),
                   XCB_MOD_MASK_ANY);
    xcb_flush(connection);
}

} // namespace zentrivo::linux_desktop
