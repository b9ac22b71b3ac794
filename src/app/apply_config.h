#pragma once

#include "config/config.h"
#include "core/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

inline constexpr const char* LEGACY_ACTIVATION_SHORTCUT = "Ctrl+Alt+Space";

// The start-up step: replaces the shortcut of older releases, "Ctrl+Alt+Space", in `config` by
// the Left Shift tap and tries to save the result. The start goes on with the changed record
// whether or not the save worked; a record that could not be saved is migrated again next time.
void migrate_legacy_shortcut(AppHandle app, Config& config);

// Saves a record: checks it, makes the activation shortcut and the sign-in entry follow it,
// writes the file and tells every page. Stops at the first failure and undoes nothing, so the
// caller learns exactly which step failed while the earlier steps stay in effect.
Status apply_and_store_config(AppHandle app, const Config& config);

} // namespace zentrivo
