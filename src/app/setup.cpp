#include "app/setup.h"

#include "app/apply_config.h"
#include "app/hook_thread.h"
#include "app/launch_at_sign_in.h"
#include "app/settings_window.h"
#include "app/tray.h"
#include "app/window_definitions.h"
#include "config/config.h"
#include "overlay/overlay_window.h"

namespace zentrivo {

Status setup_application(AppHandle app) {
    if (Status tray = create_tray(app); !tray) {
        return tray;
    }
    Config config = load_config(app.files());
    // The old default shortcut is replaced before anything registers it; whether the replacement
    // could be stored does not matter for this run.
    migrate_legacy_shortcut(app, config);
    if (Status shortcut = apply_startup_shortcut(app, config); !shortcut) {
        return shortcut;
    }
    if (Status sign_in = sync_launch_at_sign_in(app.platform().sign_in, config.launch_at_startup);
        !sign_in) {
        return sign_in;
    }
    if (Status hook = start_keyboard_hook(app); !hook) {
        return hook;
    }
    if (app.shell().has_window(SETTINGS_WINDOW_LABEL)) {
        hide_settings_on_close(app);
    }
    prepare_overlay_window(app.shell());
    return open_settings_window(app);
}

} // namespace zentrivo
