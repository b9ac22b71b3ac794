#pragma once

#include <string>
#include <vector>

#include "platform/linux/appindicator_tray.h"
#include "platform/linux/gdk_images.h"
#include "platform/linux/gtk_application_host.h"
#include "platform/linux/gtk_window_shell.h"
#include "platform/linux/posix_threads.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/steady_clock.h"
#include "platform/linux/x11_keyboard_layout.h"
#include "platform/linux/x11_shortcut_service.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/linux/xdg_file_system.h"
#include "platform/linux/xinput_keyboard_hook.h"
#include "platform/linux/xtest_mouse.h"
#include "platform/platform.h"

namespace zentrivo::linux_desktop {

// Every service of the Linux desktop program, built on the main thread.
struct LinuxPlatform {
    explicit LinuxPlatform(std::vector<std::string> arguments)
        : shell(mailbox), single_instance(std::move(arguments)),
          host(shell, shortcuts, single_instance, layout) {}
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    Platform services() {
        return Platform{shell, shortcuts, tray,   clock, mouse,   keyboard, autostart,
                        files, threads,   images, shell, mailbox, layout};
    }

    // Made before the shell, which wakes the main thread for it.
    MainThreadMailbox mailbox;
    GtkWindowShell shell;
    X11ShortcutService shortcuts;
    AppIndicatorTray tray;
    SteadyClock clock;
    XTestMouse mouse;
    XInputKeyboardHook keyboard;
    XdgAutostart autostart;
    XdgFileSystem files;
    PosixThreads threads;
    GdkImageDecoder images;
    SingleInstance single_instance;
    X11KeyboardLayout layout;
    GtkApplicationHost host;
};

} // namespace zentrivo::linux_desktop
