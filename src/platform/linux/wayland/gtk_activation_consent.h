#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zentrivo::linux_desktop {

inline constexpr std::string_view ACTIVATION_CONSENT_TITLE = "Zentrivo: the Left Shift tap";

// Asks the user, in a dialog of its own, whether the program may change the desktop's settings
// as `what` says; `on_answer` gets true for yes. Never blocks the main loop.
void ask_activation_consent(const std::string& what, std::function<void(bool)> on_answer);

} // namespace zentrivo::linux_desktop
