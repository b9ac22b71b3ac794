#include "platform/linux/wayland/gdk_key_naming.h"

#include "platform/common/key_places.h"
#include "platform/linux/x11_key_mapping.h"

namespace zentrivo::linux_desktop {

std::uint32_t gdk_key_virtual_key(const GdkEventKey& event) {
    if (event.hardware_keycode >= XKB_KEYCODE_OFFSET) {
        if (const auto place =
                alphabet_virtual_key_at(event.hardware_keycode - XKB_KEYCODE_OFFSET)) {
            return *place;
        }
    }
    guint unshifted = event.keyval;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
    (void)gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, GdkModifierType(0),
                                              event.group, &unshifted, nullptr, nullptr, nullptr);
    // GDK's key values are X keysyms.
    return keysym_to_virtual_key(unshifted);
}

} // namespace zentrivo::linux_desktop
