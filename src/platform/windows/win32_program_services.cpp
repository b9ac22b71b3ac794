#include "platform/windows/win32_program_services.h"

#include <string>

#include "platform/windows/win32_display.h"

namespace zentrivo::windows {

Win32ProgramServices::PerMonitorDpiAwareness::PerMonitorDpiAwareness() {
    become_per_monitor_dpi_aware();
}

Win32ProgramServices::Win32ProgramServices()
    // A hook that Windows removed and that cannot be installed again is as grave as one that
    // could not be installed at start; with no setup left to stop, the tray says so.
    : keyboard_({}, [this](const std::string& text) {
          shell_.post_to_main([this, text] { tray_.show_failure(text); });
      }) {}

Platform Win32ProgramServices::platform(KeyboardHookBackend& keyboard) {
    return Platform{shell_, shortcuts_, tray_,   clock_, mouse_,   keyboard, sign_in_,
                    files_, threads_,   images_, shell_, mailbox_, layout_};
}

} // namespace zentrivo::windows
