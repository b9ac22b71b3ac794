/*
 * Builds the services of all three backends as members of one object and hands out the set that
 * fits the backend chosen at start. The constructor wires them together with lambdas: requests to
 * hide the overlay go through the mailbox, and taps or keys that the compositor or the shell
 * window receives are forwarded to `wayland_keys`. `services` then picks the members for the
 * GNOME, Wayland or X11 case. Members refer to one another, so their declaration order is part of
 * the design.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/linux/appindicator_tray.h"
#include "platform/linux/gdk_images.h"
#include "platform/linux/gnome/gnome_services.h"
#include "platform/linux/gtk_application_host.h"
#include "platform/linux/gtk_window_shell.h"
#include "platform/linux/posix_threads.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/steady_clock.h"
#include "platform/linux/wayland/compositor_activation.h"
#include "platform/linux/wayland/compositor_binding_shortcuts.h"
#include "platform/linux/wayland/desktop_backend_choice.h"
#include "platform/linux/wayland/gdk_keyboard_layout.h"
#include "platform/linux/wayland/wayland_desktop_connection.h"
#include "platform/linux/wayland/wayland_keyboard_hook.h"
#include "platform/linux/wayland/wayland_pointer_mouse.h"
#include "platform/linux/x11_keyboard_layout.h"
#include "platform/linux/x11_shortcut_service.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/linux/xdg_file_system.h"
#include "platform/linux/xinput_keyboard_hook.h"
#include "platform/linux/xtest_mouse.h"
#include "platform/platform.h"

namespace zentrivo::linux_desktop {

// Every service of the Linux desktop program, built on the main thread, for the backend chosen
// at start: X11 (XInput2, XTest, key grabs), or Wayland (the input devices or the layer-shell
// overlay's keys, the wlroots virtual pointer, the compositor's binding).
struct LinuxPlatform {
    // Members are made in declaration order, whatever the order written here: `wayland` and
    // `gnome` read `backend` before `host` moves from it. The lambdas given to `host` name
    // `compositor_activation`, which is made after it, so they may run only once construction is
    // complete.
    LinuxPlatform(std::vector<std::string> arguments, BackendChoice backend)
        : wayland(backend.backend == DesktopBackend::wayland),
          gnome(backend.backend == DesktopBackend::gnome_shell), shell(mailbox),
          wayland_mouse(wayland_connection,
                        [this] { mailbox.post_request(HookRequest::hide_overlay); }),
          gnome_services(binding_shortcuts, files,
                         [this] { mailbox.post_request(HookRequest::hide_overlay); }),
          single_instance(std::move(arguments)),
          host(shell, shortcuts, single_instance, layout, std::move(backend),
               {binding_shortcuts, [this] { tap_left_shift(); },
                [this] { compositor_activation.start(wayland_keys.observes_devices()); },
                [this] { compositor_activation.stop(); }}),
          compositor_activation(std::string(DESKTOP_ID),
                                {[this] { forward_left_shift(KeyMessage::press); },
                                 [this] { forward_left_shift(KeyMessage::release); },
                                 [this] { wayland_keys.forward_mouse(MouseMessage::button_press); },
                                 [this] { binding_shortcuts.activate(); }}) {
        // Set in the body, when every member stands: the handler passes what the binding service
        // applied on to `compositor_activation`.
        binding_shortcuts.set_applied_handler(
            [this](bool enabled, std::optional<std::string> shortcut) {
                compositor_activation.activation_applied(enabled, std::move(shortcut));
            });
        if (wayland) {
            // The shell hands over the keys its own window receives, and they enter the same hook
            // as keys from the input devices.
            shell.use_wayland(
                wayland_connection,
                [this](KeyMessage message, std::uint32_t virtual_key) {
                    wayland_keys.forward_key(message, virtual_key);
                },
                wayland_layout);
        }
        if (gnome) {
            // The shell learns of the GNOME desktop service before that service is started.
            shell.use_gnome_shell(gnome_services.desktop);
            gnome_services.start();
        }
    }
    // The lambdas above captured `this` and members hold on to their neighbours, so a copy would
    // still act on the first object.
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    Platform services() {
        // Both flags come from one enum value, so at most one is true; with neither set, the X11
        // services at the end are used. The lists are positional and must follow the field order
        // of Platform, in which `shell` fills two places.
        if (gnome) {
            return Platform{shell,
                            gnome_services.shortcuts,
                            tray,
                            clock,
                            gnome_services.mouse,
                            gnome_services.keys,
                            autostart,
                            files,
                            threads,
                            images,
                            shell,
                            mailbox,
                            wayland_layout};
        }
        // GNOME and Wayland share `wayland_layout`, while the X11 set takes `layout`.
        if (wayland) {
            return Platform{shell,        binding_shortcuts, tray,          clock,   wayland_mouse,
                            wayland_keys, autostart,         files,         threads, images,
                            shell,        mailbox,           wayland_layout};
        }
        return Platform{shell, shortcuts, tray,   clock, mouse,   keyboard, autostart,
                        files, threads,   images, shell, mailbox, layout};
    }

    // What the compositor's binding hands over when the tap is the activation: the hook sees a
    // Left Shift press and its release, and decides as for a tap on the keyboard. While the hook
    // reads the input devices it saw the tap itself, and the hand-over is dropped.
    void tap_left_shift() {
        if (gnome) {
            gnome_services.tap_left_shift();
            return;
        }
        // Press comes before release, so the hook sees one complete tap and not a key left held
        // down.
        forward_left_shift(KeyMessage::press);
        forward_left_shift(KeyMessage::release);
    }
    void forward_left_shift(KeyMessage message) {
        // Virtual-key numbering as on Windows, where 0xA0 is the left Shift key; forward_key takes
        // these numbers on Linux too.
        constexpr std::uint32_t VK_LSHIFT = 0xA0;
        wayland_keys.forward_key(message, VK_LSHIFT);
    }

    // Kept first, because the constructor reads them from `backend` before it is moved away.
    bool wayland;
    bool gnome;

    // Made before the shell, which wakes the main thread for it.
    MainThreadMailbox mailbox;
    GtkWindowShell shell;
    X11ShortcutService shortcuts;
    AppIndicatorTray tray;
    SteadyClock clock;
    XTestMouse mouse;
    XInputKeyboardHook keyboard;
    // Stands before `wayland_mouse`, which is constructed with it.
    WaylandDesktopConnection wayland_connection;
    WaylandPointerMouse wayland_mouse;
    WaylandKeyboardHook wayland_keys;
    // Stands before `gnome_services` and `host`, which are both handed it at construction.
    CompositorBindingShortcuts binding_shortcuts;
    GnomeServices gnome_services;
    XdgAutostart autostart;
    XdgFileSystem files;
    PosixThreads threads;
    GdkImageDecoder images;
    SingleInstance single_instance;
    X11KeyboardLayout layout;
    GdkKeyboardLayout wayland_layout;
    // Comes after the shell, shortcuts, single instance and layout it is built from, and so is
    // destroyed before them.
    GtkApplicationHost host;
    // Made last and destroyed first: its handlers call into `wayland_keys` and
    // `binding_shortcuts`, which must still exist whenever they run.
    CompositorActivation compositor_activation;
};

} // namespace zentrivo::linux_desktop
