/*
 * Recognises a GNOME session and turns the extension's answer to the registration into a backend:
 * the Shell if it accepted, otherwise the choice passed in with a longer notice.
 */
#include "platform/linux/gnome/gnome_backend_choice.h"

namespace zentrivo::linux_desktop {

bool is_gnome_desktop(const std::optional<std::string>& current_desktop) {
    if (!current_desktop) {
        return false;
    }
    std::string_view rest(*current_desktop);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // Whole entries are compared, so "ubuntu:GNOME" matches at its second entry and
        // "GNOME-Classic" does not match. For the last entry `colon` is npos, and substr takes all
        // that remains.
        if (rest.substr(0, colon) == "GNOME") {
            return true;
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

BackendChoice with_gnome_shell(BackendChoice choice, const GnomeRegistration& registration) {
    if (registration.state == GnomeBridgeState::registered) {
        return {DesktopBackend::gnome_shell, std::nullopt, std::nullopt};
    }
    const std::string step =
        registration.state == GnomeBridgeState::absent
            ? " To reach Wayland applications too, enable Zentrivo's GNOME Shell extension "
              "(run \"" +
                  std::string(GNOME_EXTENSION_ENABLE_COMMAND) +
                  "\", or switch it on in the Extensions application), then start Zentrivo "
                  "again."
            : " Zentrivo's GNOME Shell extension, which lets it reach Wayland applications, "
              "refused it: " +
                  registration.reason + ".";
    // Both texts begin with a space so that they follow on from a notice already there.
    choice.notice = choice.notice.value_or("") + step;
    return choice;
}

} // namespace zentrivo::linux_desktop
