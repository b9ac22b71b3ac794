#pragma once

#include "platform/linux/gnome/gnome_locate_pointer_consent.h"
#include "platform/linux/gnome/gnome_shell_bridge.h"
#include "platform/linux/wayland/compositor_binding_shortcuts.h"
#include "platform/shortcut_service.h"

namespace zentrivo::linux_desktop {

// The activation on GNOME: a combination is the user's own keyboard shortcut running
// `zentrivo --activate` (the compositor's binding), and the lone Left Shift tap comes from the
// Shell extension, which borrows Locate Pointer for it. So Locate Pointer is taken only while
// the tap activates, and only once the user agreed: a combination, activation turned off, or
// a no gives it back.
class GnomeActivationShortcuts final : public ShortcutService {
public:
    GnomeActivationShortcuts(CompositorBindingShortcuts& bindings, GnomeShellBridge& bridge,
                             GnomeLocatePointerConsent& consent)
        : bindings_(bindings), bridge_(bridge), consent_(consent) {}

    Status unregister_all() override { return bindings_.unregister_all(); }
    Status register_shortcut(std::string_view text) override {
        return bindings_.register_shortcut(text);
    }
    // The tap activates while activation is on and no combination is registered.
    void activation_applied(bool enabled) override;

private:
    void set_tap_activation(bool on);
    void watch_tap(bool watch);

    CompositorBindingShortcuts& bindings_;
    GnomeShellBridge& bridge_;
    GnomeLocatePointerConsent& consent_;
    bool tap_wanted_ = false;
};

} // namespace zentrivo::linux_desktop
