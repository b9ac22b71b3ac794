#include "app/apply_config.h"

#include "app/launch_at_sign_in.h"
#include "config/config_validation.h"
#include "config/config_writer.h"
#include "core/page_contract.h"
#include "hook/activation_shortcut.h"

namespace zentrivo {
namespace {

bool hook_activation_for(const Config& config) {
    return config.enabled && is_hook_shortcut(config.activation_shortcut);
}

bool needs_registration(const Config& config) {
    return config.enabled && !is_hook_shortcut(config.activation_shortcut);
}

} // namespace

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
    app.platform().shortcuts.set_tap_activation(hook_activation_for(config));
    return success();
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
    app.platform().shortcuts.set_tap_activation(hook_activation_for(config));
    return success();
}

Status apply_and_store_config(AppHandle app, const Config& config) {
    if (Status valid = validate_config(config); !valid) {
        return valid;
    }
    if (Status shortcut = register_activation_shortcut(app, config); !shortcut) {
        return shortcut;
    }
    if (Status sign_in = sync_launch_at_sign_in(app.platform().sign_in, config.launch_at_startup);
        !sign_in) {
        return sign_in;
    }
    if (Status written = write_config(app.files(), config); !written) {
        return written;
    }
    // A record that passed the checks always has a JSON form.
    const Result<std::string> payload = config_json_text(config);
    if (!payload) {
        return payload.status();
    }
    return app.shell().emit(EVENT_CONFIG_UPDATED, *payload);
}

void migrate_legacy_shortcut(AppHandle app, Config& config) {
    if (config.activation_shortcut != LEGACY_ACTIVATION_SHORTCUT) {
        return;
    }
    config.activation_shortcut = LEFT_SHIFT_SHORTCUT;
    // The start goes on with the migrated record even when it could not be stored; a record that
    // was not stored is migrated again at the next start.
    (void)apply_and_store_config(app, config);
}

} // namespace zentrivo
