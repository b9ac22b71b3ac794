#pragma once

#include "platform/linux/gnome/gnome_shell_bridge.h"
#include "platform/linux/wayland/compositor_binding_shortcuts.h"
#include "platform/shortcut_service.h"

namespace zentrivo::linux_desktop {

// The activation on GNOME: a combination is the user's own keyboard shortcut running
// `zentrivo --activate` (the compositor's binding), and the lone Left Shift tap comes from the
// Shell extension, which borrows the Locate Pointer key for it. So the tap is watched only while
// no combination is registered: choosing a combination gives Locate Pointer back to the user.
class GnomeActivationShortcuts final : public ShortcutService {
public:
    GnomeActivationShortcuts(CompositorBindingShortcuts& bindings, GnomeShellBridge& bridge)
        : bindings_(bindings), bridge_(bridge) {}

    Status unregister_all() override;
    Status register_shortcut(std::string_view text) override;

private:
    CompositorBindingShortcuts& bindings_;
    GnomeShellBridge& bridge_;
};

} // namespace zentrivo::linux_desktop
