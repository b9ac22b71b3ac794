#include "app/apply_config.h"

#include "app/launch_at_sign_in.h"
#include "config/config_validation.h"
#include "config/config_writer.h"
#include "core/page_contract.h"
#include "hook/activation_shortcut.h"

namespace zentrivo {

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
    if (Status written = write_config(app, config); !written) {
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
