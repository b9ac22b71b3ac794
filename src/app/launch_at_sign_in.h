#pragma once

#include "platform/run_key_store.h"
#include "platform/status.h"

namespace zentrivo {

inline constexpr const char* RUN_KEY_PATH = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* RUN_VALUE_NAME = "Zentrivo";

// Makes the sign-in entry follow `launch_at_startup` and removes the legacy entries.
Status sync_launch_at_sign_in(RunKeyStore& run_key, bool enable);

} // namespace zentrivo
