// The Windows program: builds the Win32 platform services and hands them to the portable core.

#include <windows.h>

#include "app/run_application.h"
#include "platform/windows/win32_program_services.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        zentrivo::windows::Win32ProgramServices services;
        return zentrivo::run_application(services.host(), services.platform(services.keyboard()));
    } catch (const std::exception& error) {
        // The one boundary where an escaped exception becomes a message instead of a silent end.
        MessageBoxA(nullptr, error.what(), "Zentrivo", MB_OK | MB_ICONERROR);
        return 1;
    }
}
