#pragma once

#include "app/app_handle.h"
#include "config/config.h"
#include "platform/status.h"

namespace zentrivo {

inline constexpr const char* LEGACY_ACTIVATION_SHORTCUT = "Ctrl+Alt+Space";

// The start-up step: replaces the shortcut of older releases, "Ctrl+Alt+Space", in `config` by
// the Left Shift tap and tries to save the result. The start goes on with the changed record
// whether or not the save worked; a record that could not be saved is migrated again next time.
void migrate_legacy_shortcut(AppHandle app, Config& config);

// The shortcut step of start-up: registers the activation shortcut unless it is the Left Shift
// tap or activation is disabled, then sets `hook_activation`.
Status apply_startup_shortcut(AppHandle app, const Config& config);
// The shortcut step of saving: unregisters every shortcut, registers the record's unless it is
// the tap or activation is disabled, then sets `hook_activation`.
Status register_activation_shortcut(AppHandle app, const Config& config);

// Saves a record: checks it, makes the activation shortcut and the sign-in entry follow it,
// writes the file and tells every page. Stops at the first failure and undoes nothing, so the
// caller learns exactly which step failed while the earlier steps stay in effect.
Status apply_and_store_config(AppHandle app, const Config& config);

} // namespace zentrivo
