/*
 * Turns the setting into the matching launcher call, enable or disable.
 */
#include "app/launch_at_sign_in.h"

namespace zentrivo {

Status sync_launch_at_sign_in(SignInLauncher& launcher, bool enable) {
    return enable ? launcher.enable() : launcher.disable();
}

} // namespace zentrivo
