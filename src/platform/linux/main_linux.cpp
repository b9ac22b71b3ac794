#include "platform/linux/x11_api.h"
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/run_application.h"
#include "app/window_definitions.h"
#include "platform/linux/gnome/gnome_backend_choice.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/wayland/compositor_binding_advice.h"
#include "platform/linux/wayland/wayland_registry_probe.h"

// The sign-in entry is named after the application's identifier; they must stay one.
static_assert(zentrivo::APP_IDENTIFIER == zentrivo::linux_desktop::DESKTOP_ID);

int main(int argc, char** argv) {
    // The keyboard hook thread and the input sink use X connections of their own beside GDK's;
    // Xlib must be made thread-safe before its first call anywhere in the process.
    XInitThreads();
    using namespace zentrivo::linux_desktop;
    // The compositor's registry decides the backend before GTK opens its display.
    const SessionEnvironment session = SessionEnvironment::of_this_process();
    BackendChoice backend = choose_desktop_backend(
        session, session.wayland_display ? wayland_registry_globals() : std::nullopt);
    const char* current_desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::optional<std::string> desktop_name =
        current_desktop != nullptr ? std::optional<std::string>(current_desktop) : std::nullopt;
    // GNOME offers the overlay and the pointer only through Zentrivo's Shell extension.
    if (backend.backend == DesktopBackend::x11 && session.wayland_display &&
        is_gnome_desktop(desktop_name)) {
        backend = with_gnome_shell(std::move(backend), GnomeShellBridge().register_program());
    }
    if (backend.backend == DesktopBackend::wayland) {
        const char* desktop = current_desktop;
        backend.notice = compositor_binding_advice(
            desktop != nullptr ? std::optional<std::string>(desktop) : std::nullopt);
    }
    auto* platform =
        new LinuxPlatform(std::vector<std::string>(argv + 1, argv + argc), std::move(backend));
    const int status = zentrivo::run_application(platform->host, platform->services());
    // The detached hook thread still reads the platform, so nothing is torn down: the process
    // ends here, its windows, grabs and tray entry going with it.
    std::fflush(nullptr);
    _exit(status);
}
