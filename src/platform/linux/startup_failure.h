#pragma once

#include <string_view>

namespace zentrivo::linux_desktop {

// Tells the user why the program could not start: on standard error, and in a message dialog,
// because a program started from the menu or at sign-in has no terminal anyone reads. The dialog
// ends the GTK main loop when it is closed; the loop keeps serving until then, so a signal can
// still end the program.
void report_startup_failure(std::string_view error);

} // namespace zentrivo::linux_desktop
