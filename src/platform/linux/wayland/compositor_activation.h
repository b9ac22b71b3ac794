#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/wayland/desktop_activation_record.h"
#include "platform/linux/wayland/kwin_dbus_activation.h"
#include "platform/linux/wayland/sway_activation_bindings.h"
#include "platform/linux/wayland/sway_ipc_client.h"

namespace zentrivo::linux_desktop {

// What the compositor reports, handed to the keyboard hook as the keys and buttons they are.
struct ActivationHandlers {
    std::function<void()> shift_pressed;
    std::function<void()> shift_released;
    std::function<void()> pointer_with_shift;
    std::function<void()> shortcut;
};

// The activation on Wayland without a process per tap: sway's bindings reach the program as IPC
// `binding` events, KWin's modifier-only shortcut as a D-Bus call. Where the compositor lets a
// program change its bindings, the program offers, once, to set them up; with the user's yes it
// adds them (sway, at run time through IPC) or writes one kwinrc entry (KWin), never over a
// binding or shortcut of the user's own, and takes them away when activation is turned off.
// Main thread only.
class CompositorActivation {
public:
    CompositorActivation(std::string service, ActivationHandlers handlers);
    CompositorActivation(const CompositorActivation&) = delete;
    CompositorActivation& operator=(const CompositorActivation&) = delete;

    // The activation as the settings apply it: off, the Left Shift tap, or a combination.
    void activation_applied(bool enabled, std::optional<std::string> combination);
    // After the setup: connects to the compositor and, unless the program reads the input
    // devices itself, offers the set-up.
    void start(bool devices_observed);
    // As the program ends: sway's bindings go with it (a Left Shift press binding left behind
    // would keep the key's press from applications for the rest of the session). KWin's entry
    // stays, as it only calls a method that is not there.
    void stop();

private:
    enum class Compositor { none, sway, kwin };

    void sync();
    void offer_setup(bool user_binding_in_the_way);
    void answer(bool yes);
    bool setup_wanted() const;
    void store_record();

    void on_sway_connected();
    void on_sway_event(const SwayIpcMessage& event);
    void sway_sync_with_config(const std::string& config_text);
    void sway_run(const std::string& commands);
    std::vector<SwayBinding> sway_wanted_bindings() const;

    void kwin_sync();
    std::filesystem::path kwinrc_path() const;

    std::string service_;
    ActivationHandlers handlers_;
    Compositor compositor_ = Compositor::none;
    std::filesystem::path record_path_;
    DesktopActivationRecord record_;
    bool started_ = false;
    bool devices_observed_ = false;
    bool asking_ = false;
    bool told_user_binding_ = false;
    bool enabled_ = false;
    std::optional<std::string> combination_;
    bool shift_down_ = false;

    std::unique_ptr<SwayIpcClient> sway_;
    std::vector<SwayBinding> sway_bound_;
    std::unique_ptr<KwinDbusActivation> kwin_;
};

} // namespace zentrivo::linux_desktop
