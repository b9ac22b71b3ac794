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
    // Whether the lone Left Shift tap activates now (activation on, the tap its shortcut). The
    // keyboard hook sees the tap on most desktops and nothing is needed; a desktop that lends
    // the tap from a feature of its own holds that feature only while this is on.
    virtual void set_tap_activation(bool on) { (void)on; }
};

} // namespace zentrivo
