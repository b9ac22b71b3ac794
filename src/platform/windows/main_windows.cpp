// The Windows program: builds the Win32 platform services and hands them to the portable core.

#include <windows.h>

#include <string>

#include "app/run_application.h"
#include "platform/platform.h"
#include "platform/windows/wic_image_decoder.h"
#include "platform/windows/win32_application_host.h"
#include "platform/windows/win32_clock.h"
#include "platform/windows/win32_display.h"
#include "platform/windows/win32_file_system.h"
#include "platform/windows/win32_keyboard_hook_backend.h"
#include "platform/windows/win32_keyboard_layout.h"
#include "platform/windows/win32_message_window.h"
#include "platform/windows/win32_mouse_input_sink.h"
#include "platform/windows/win32_run_key.h"
#include "platform/windows/win32_shortcut_service.h"
#include "platform/windows/win32_thread_launcher.h"
#include "platform/windows/win32_tray_icon.h"
#include "platform/windows/win32_window_shell.h"

namespace {

int run_windows_program() {
    using namespace zentrivo::windows;
    // Every coordinate the core works with is a physical pixel; this must precede every window.
    become_per_monitor_dpi_aware();

    MessageWindow main_window;
    zentrivo::MainThreadMailbox mailbox;
    Win32WindowShell shell(main_window, mailbox);
    Win32ShortcutService shortcuts(main_window);
    Win32TrayService tray(main_window);
    Win32ApplicationHost host(main_window, shell, shortcuts);
    Win32Clock clock;
    Win32MouseInputSink mouse;
    // A hook that Windows removed and that cannot be installed again is as grave as one that
    // could not be installed at start; with no setup left to stop, the tray says so.
    Win32KeyboardHookBackend keyboard({}, [&shell, &tray](const std::string& text) {
        shell.post_to_main([&tray, text] { tray.show_failure(text); });
    });
    Win32RunKey run_key;
    zentrivo::RunKeyLauncher sign_in(run_key);
    Win32FileSystem files;
    Win32ThreadLauncher threads;
    WicImageDecoder images;
    Win32KeyboardLayout layout;

    zentrivo::Platform platform{shell, shortcuts, tray,   clock, mouse,   keyboard, sign_in,
                                files, threads,   images, shell, mailbox, layout};
    return zentrivo::run_application(host, platform);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        return run_windows_program();
    } catch (const std::exception& error) {
        // The one boundary where an escaped exception becomes a message instead of a silent end.
        MessageBoxA(nullptr, error.what(), "Zentrivo", MB_OK | MB_ICONERROR);
        return 1;
    }
}
