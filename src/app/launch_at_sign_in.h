#pragma once

#include "platform/sign_in_launcher.h"
#include "platform/status.h"

namespace zentrivo {

// Makes the program's sign-in start follow `launch_at_startup`. The platform's text of a
// failure is returned unchanged.
Status sync_launch_at_sign_in(SignInLauncher& launcher, bool enable);

} // namespace zentrivo
