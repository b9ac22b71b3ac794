#pragma once

#include "platform/application_host.h"
#include "platform/clock.h"
#include "platform/common/main_thread_mailbox.h"
#include "platform/displays.h"
#include "platform/file_system.h"
#include "platform/image.h"
#include "platform/keyboard_hook.h"
#include "platform/keyboard_layout.h"
#include "platform/mouse_input.h"
#include "platform/shortcut_service.h"
#include "platform/sign_in_launcher.h"
#include "platform/threads.h"
#include "platform/tray_service.h"
#include "platform/window_shell.h"

namespace zentrivo {

// Every service the portable core calls while it runs. Each platform (Windows, Linux, sim) builds
// one and hands it, with its `ApplicationHost`, to `run_application`.
struct Platform {
    WindowShell& shell;
    ShortcutService& shortcuts;
    TrayService& tray;
    Clock& clock;
    MouseInputSink& mouse;
    KeyboardHookBackend& keyboard;
    SignInLauncher& sign_in;
    FileSystem& files;
    ThreadLauncher& threads;
    ImageDecoder& images;
    Displays& displays;
    // The one way from the keyboard hook to the main thread; the window shell drains it.
    MainThreadMailbox& mailbox;
    // What the user's layout prints on the grid's keys, asked at each opening of the overlay.
    KeyboardLayout& layout;
};

} // namespace zentrivo
