#include "hook/activation_shortcut.h"

#include "core/page_contract.h"

namespace zentrivo {
namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool hook_activation_for(const Config& config) {
    return config.enabled && is_hook_shortcut(config.activation_shortcut);
}

bool needs_registration(const Config& config) {
    return config.enabled && !is_hook_shortcut(config.activation_shortcut);
}

} // namespace

bool is_hook_shortcut(std::string_view text) {
    if (text.size() != LEFT_SHIFT_SHORTCUT.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != ascii_lower(LEFT_SHIFT_SHORTCUT[i])) {
            return false;
        }
    }
    return true;
}

Status register_activation_shortcut(AppHandle app, const Config& config) {
    ShortcutService& service = app.platform().shortcuts;
    if (Status unregistered = service.unregister_all(); !unregistered) {
        return unregistered;
    }
    if (needs_registration(config)) {
        if (Status registered = service.register_shortcut(config.activation_shortcut);
            !registered) {
            return failure("Invalid or unavailable shortcut: " + registered.error());
        }
    }
    app.state().hook_activation.exchange(hook_activation_for(config));
    return success();
}

Status apply_startup_shortcut(AppHandle app, const Config& config) {
    if (needs_registration(config)) {
        // At start the service's own text stops the setup; the prefix is for the settings page.
        if (Status registered =
                app.platform().shortcuts.register_shortcut(config.activation_shortcut);
            !registered) {
            return registered;
        }
    }
    app.state().hook_activation.exchange(hook_activation_for(config));
    return success();
}

} // namespace zentrivo
