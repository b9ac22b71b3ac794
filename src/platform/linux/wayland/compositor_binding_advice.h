#pragma once

#include <optional>
#include <string>

namespace zentrivo::linux_desktop {

// What a user on the Wayland backend must do once so that the Left Shift tap opens the overlay,
// and why, in one sentence for their compositor (named by XDG_CURRENT_DESKTOP): no Wayland client
// may watch the keys typed to others, so the compositor's binding hands the tap over with
// `zentrivo --activate`, unless the program reads the keyboards itself (the "input" group).
// Shown at start and on the settings page.
std::string compositor_binding_advice(const std::optional<std::string>& current_desktop);

} // namespace zentrivo::linux_desktop
