#include "platform/linux/wayland/gdk_key_naming.h"

#include "platform/linux/x11_key_mapping.h"

namespace zentrivo::linux_desktop {

std::uint32_t gdk_key_virtual_key(const GdkEventKey& event) {
    guint unshifted = event.keyval;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
    (void)gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, GdkModifierType(0),
                                              event.group, &unshifted, nullptr, nullptr, nullptr);
    // GDK's key values are X keysyms, and its key codes X's: named exactly as the X11 hook names.
    return keycode_virtual_key(event.hardware_keycode, unshifted);
}

} // namespace zentrivo::linux_desktop
