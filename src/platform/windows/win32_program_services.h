#pragma once

#include "platform/platform.h"
#include "platform/win32_model/run_key_launcher.h"
#include "platform/windows/wic_image_decoder.h"
#include "platform/windows/win32_application_host.h"
#include "platform/windows/win32_clock.h"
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

namespace zentrivo::windows {

// Every Win32 service of the Windows program, made in the order they depend on each other, on the
// program's main thread. The program runs the core on `platform(keyboard())`; a test build of it
// hands `platform` a hook backend of its own that stands in front of the real one.
class Win32ProgramServices {
public:
    Win32ProgramServices();
    Win32ProgramServices(const Win32ProgramServices&) = delete;
    Win32ProgramServices& operator=(const Win32ProgramServices&) = delete;

    Win32ApplicationHost& host() { return host_; }
    Win32KeyboardHookBackend& keyboard() { return keyboard_; }
    Platform platform(KeyboardHookBackend& keyboard);

private:
    // Every coordinate the core works with is a physical pixel; this must precede every window.
    struct PerMonitorDpiAwareness {
        PerMonitorDpiAwareness();
    };

    PerMonitorDpiAwareness dpi_awareness_;
    MessageWindow main_window_;
    MainThreadMailbox mailbox_;
    Win32WindowShell shell_{main_window_, mailbox_};
    Win32ShortcutService shortcuts_{main_window_};
    Win32TrayService tray_{main_window_};
    Win32ApplicationHost host_{main_window_, shell_, shortcuts_};
    Win32Clock clock_;
    Win32MouseInputSink mouse_;
    Win32KeyboardHookBackend keyboard_;
    Win32RunKey run_key_;
    RunKeyLauncher sign_in_{run_key_};
    Win32FileSystem files_;
    Win32ThreadLauncher threads_;
    WicImageDecoder images_;
    Win32KeyboardLayout layout_;
};

} // namespace zentrivo::windows
