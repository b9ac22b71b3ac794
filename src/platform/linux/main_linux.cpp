#include "platform/linux/x11_api.h"
#include <cstdio>
#include <unistd.h>

#include "app/run_application.h"
#include "app/window_definitions.h"
#include "platform/linux/linux_platform.h"

// The sign-in entry is named after the application's identifier; they must stay one.
static_assert(zentrivo::APP_IDENTIFIER == zentrivo::linux_desktop::DESKTOP_ID);

int main(int argc, char** argv) {
    // The keyboard hook thread and the input sink use X connections of their own beside GDK's;
    // Xlib must be made thread-safe before its first call anywhere in the process.
    XInitThreads();
    auto* platform =
        new zentrivo::linux_desktop::LinuxPlatform(std::vector<std::string>(argv + 1, argv + argc));
    const int status = zentrivo::run_application(platform->host, platform->services());
    // The detached hook thread still reads the platform, so nothing is torn down: the process
    // ends here, its windows, grabs and tray entry going with it.
    std::fflush(nullptr);
    _exit(status);
}
