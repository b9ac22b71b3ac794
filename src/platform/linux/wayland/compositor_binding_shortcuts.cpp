/*
 * Holds at most one shortcut text and plays it to the handler as a press and a release when the
 * activation arrives from outside. Registering replaces the earlier text, and an empty slot makes
 * activation report false.
 */
#include "platform/linux/wayland/compositor_binding_shortcuts.h"

#include "platform/common/shortcut_text.h"

namespace zentrivo::linux_desktop {

Status CompositorBindingShortcuts::unregister_all() {
    registered_.reset();
    return success();
}

Status CompositorBindingShortcuts::register_shortcut(std::string_view text) {
    // The text is parsed just to validate it; on failure the earlier registration stays.
    if (const auto parsed = parse_shortcut_text(text); !parsed) {
        return parsed.status();
    }
    registered_ = std::string(text);
    return success();
}

void CompositorBindingShortcuts::activation_applied(bool enabled) {
    if (applied_) {
        applied_(enabled, registered_);
    }
}

bool CompositorBindingShortcuts::activate() {
    if (!registered_) {
        return false;
    }
    if (handler_) {
        // Copied first, since a handler that registers or unregisters would change the stored text
        // between the two calls.
        const std::string shortcut = *registered_;
        handler_(shortcut, ShortcutState::pressed);
        handler_(shortcut, ShortcutState::released);
    }
    return true;
}

} // namespace zentrivo::linux_desktop
