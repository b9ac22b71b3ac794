#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zentrivo::linux_desktop {

// The interface names of the globals that the compositor of WAYLAND_DISPLAY offers, or nothing
// when no compositor answers.
std::optional<std::vector<std::string>> wayland_registry_globals();

} // namespace zentrivo::linux_desktop
