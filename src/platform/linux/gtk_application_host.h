#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/application_host.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/gtk_window_shell.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/wayland/compositor_binding_shortcuts.h"
#include "platform/linux/wayland/desktop_backend_choice.h"
#include "platform/linux/wayland/gdk_wayland_connection_watch.h"
#include "platform/linux/x11_keyboard_layout.h"
#include "platform/linux/x11_shortcut_service.h"

namespace zentrivo::linux_desktop {

// The argument of a start that only hands the activation to the running copy.
inline constexpr std::string_view ACTIVATE_ARGUMENT = "--activate";

// The application on the GTK main loop: single instance, windows, setup, the loop itself and
// the way out. SIGTERM, SIGINT and SIGHUP end the program like the tray's exit does, so the
// exit run events are delivered (and a held mouse button released) whoever asks it to end.
class GtkApplicationHost final : public ApplicationHost {
public:
    // On Wayland the activation comes from the compositor's binding, `zentrivo --activate`,
    // handed over by a later copy: it fires the registered combination, else `tap_left_shift`
    // feeds the hook a Left Shift tap.
    struct WaylandActivation {
        CompositorBindingShortcuts& shortcuts;
        std::function<void()> tap_left_shift;
        // After the setup: the compositor's own ways in (sway's IPC, KWin's D-Bus call).
        std::function<void()> start_compositor_activation;
        std::function<void()> stop_compositor_activation;
    };

    GtkApplicationHost(GtkWindowShell& shell, X11ShortcutService& shortcuts,
                       SingleInstance& single_instance, X11KeyboardLayout& x11_layout,
                       BackendChoice backend, WaylandActivation wayland)
        : shell_(shell), shortcuts_(shortcuts), single_instance_(single_instance),
          x11_layout_(x11_layout), backend_(std::move(backend)), wayland_(std::move(wayland)) {}

    bool hand_over_to_running_copy(std::string_view identifier) override;
    Result<int> run(const ShellConfig& config, HostCallbacks callbacks) override;

private:
    static gboolean on_signal(gpointer self);
    // The compositor lacks a protocol and Xwayland is not there: a dialog on Wayland says so.
    Result<int> report_without_fallback(const std::string& reason);
    static gboolean on_loop_ready(gpointer self);
    void run_setup();
    void end_loop(int code);
    // GDK's connection to the compositor broke: says so, lets go of a held button and ends.
    [[noreturn]] void end_on_lost_compositor();
    void on_handover(const SingleInstance::Handover& handover);

    GtkWindowShell& shell_;
    X11ShortcutService& shortcuts_;
    SingleInstance& single_instance_;
    X11KeyboardLayout& x11_layout_;
    BackendChoice backend_;
    WaylandActivation wayland_;
    HostCallbacks callbacks_;
    std::vector<std::string> window_labels_;
    std::optional<int> exit_code_;
    bool setup_failed_ = false;
    std::unique_ptr<GdkWaylandConnectionWatch> connection_watch_;
};

} // namespace zentrivo::linux_desktop
