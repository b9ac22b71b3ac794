#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace zentrivo {

enum class ShortcutState { pressed, released };

// System-wide key combinations in the form the settings page records: modifier names
// ("Ctrl", "Alt", "Shift", "Meta") joined by "+" before one key ("Ctrl+Alt+K", "Ctrl+Shift+F8").
// The handler that receives presses and releases is fixed when the application is built.
class ShortcutService {
public:
    virtual ~ShortcutService() = default;
    virtual Status unregister_all() = 0;
    // Fails with the service's own text for a malformed combination or one another program holds.
    virtual Status register_shortcut(std::string_view text) = 0;
    // The activation as just applied (after the registration, when there is one): a service
    // that keeps bindings in the desktop's own settings, or borrows a feature of the desktop for
    // the lone Left Shift tap, follows it there; the others ignore it.
    virtual void activation_applied(bool /*enabled*/) {}
};

} // namespace zentrivo
