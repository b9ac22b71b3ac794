#pragma once

#include "app/app_handle.h"
#include "platform/application_host.h"

namespace zentrivo {

// The shell's run events. The exit events are where everything the program holds in the system
// on the user's behalf is given back before the process ends; no exit is ever prevented.
void on_run_event(AppHandle app, RunEvent event);

} // namespace zentrivo
