#pragma once

#include "app/app_handle.h"

namespace zentrivo {

// Another copy of the program started and handed over to this one: bring the settings window to
// the front. The new copy's arguments and working directory are not used.
void on_second_instance(AppHandle app);

} // namespace zentrivo
