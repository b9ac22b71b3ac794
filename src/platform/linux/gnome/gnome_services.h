#pragma once

#include <functional>

#include "platform/common/main_thread_mailbox.h"
#include "platform/linux/gnome/gnome_activation_shortcuts.h"
#include "platform/linux/gnome/gnome_desktop.h"
#include "platform/linux/gnome/gnome_pointer_mouse.h"
#include "platform/linux/gnome/gnome_shell_bridge.h"
#include "platform/linux/wayland/forwarded_keyboard_hook.h"

namespace zentrivo::linux_desktop {

// Every service of GNOME's Wayland session that Zentrivo's Shell extension provides, for the
// program that registered with it (see with_gnome_shell). The keys reach the hook as the
// forwarded keys of the other Wayland desktops: the Left Shift tap the extension reports, the
// keys the overlay takes while shown, and the activation of a combination bound in GNOME.
struct GnomeServices {
    GnomeServices(CompositorBindingShortcuts& bindings, XdgFileSystem& files,
                  std::function<void()> on_refused)
        : mouse(bridge, desktop, std::move(on_refused)), consent(files),
          shortcuts(bindings, bridge, consent) {}

    // Main thread, once the program runs on GNOME: the extension's signals arrive from now on.
    // The tap is watched once the settings say it activates (see GnomeActivationShortcuts).
    void start() {
        desktop.set_key_sink([this](KeyMessage message, std::uint32_t virtual_key) {
            keys.forward_key(message, virtual_key);
        });
        bridge.listen([this] { tap_left_shift(); },
                      [this](std::uint32_t keysym, std::uint32_t keycode, bool pressed) {
                          desktop.take_key(keysym, keycode, pressed);
                      },
                      {});
    }

    // The hook sees a Left Shift press and its release, and decides as for a tap on a keyboard.
    void tap_left_shift() {
        constexpr std::uint32_t VK_LSHIFT = 0xA0;
        keys.forward_key(KeyMessage::press, VK_LSHIFT);
        keys.forward_key(KeyMessage::release, VK_LSHIFT);
    }

    GnomeShellBridge bridge;
    GnomeDesktop desktop{bridge};
    GnomePointerMouse mouse;
    ForwardedKeyboardHook keys;
    GnomeLocatePointerConsent consent;
    GnomeActivationShortcuts shortcuts;
};

} // namespace zentrivo::linux_desktop
