#pragma once

#include "core/product_identity.h"
#include "core/window_labels.h"
#include "platform/application_host.h"

namespace zentrivo {

// The settings window as the shell creates it at start, and as it is re-created when missing.
WindowDefinition settings_window_definition();
WindowDefinition overlay_window_definition();

// Identity, both window definitions, the page bundle and the default window icon, fixed when
// the program is built.
ShellConfig embedded_shell_config();

} // namespace zentrivo
