#pragma once

#include "app/app_handle.h"
#include "config/config.h"
#include "platform/status.h"

namespace zentrivo {

inline constexpr const char* LEGACY_ACTIVATION_SHORTCUT = "Ctrl+Alt+Space";

// `migrate_legacy_shortcut`, declared with the record in config/config.h, is the start-up step that
// stores through this pipeline.

// Saves a record: checks it, makes the activation shortcut and the sign-in entry follow it,
// writes the file and tells every page. Stops at the first failure and undoes nothing, so the
// caller learns exactly which step failed while the earlier steps stay in effect.
Status apply_and_store_config(AppHandle app, const Config& config);

} // namespace zentrivo
