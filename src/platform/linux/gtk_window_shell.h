#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/application_host.h"
#include "platform/common/main_thread_mailbox.h"
#include "platform/common/window_registry.h"
#include "platform/displays.h"
#include "platform/keyboard_hook.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/gnome/gnome_desktop.h"
#include "platform/linux/main_thread_wake.h"
#include "platform/linux/page_window.h"
#include "platform/linux/wayland/gdk_keyboard_layout.h"
#include "platform/linux/wayland/wayland_desktop_connection.h"
#include "platform/linux/wayland/wayland_overlay_placement.h"
#include "platform/linux/webkit_page_contexts.h"
#include "platform/window_shell.h"
#include <set>

namespace zentrivo::linux_desktop {

// The window shell on GTK 3 and WebKitGTK: page windows by label, monitors and the pointer
// through XRandR on GDK's X connection, events to the pages, and the main thread's wake-up (a
// GLib source) for the program's mailbox and the posted tasks.
// Positions and sizes are physical pixels; GTK's logical units are scaled by GDK's factor.
class GtkWindowShell final : public WindowShell, public Displays, public PageWindowEvents {
public:
    using CommandHandler = std::function<std::optional<CommandReply>(
        std::string_view command, const nlohmann::json& args, std::string_view window)>;

    // Constructed on the main thread, before GTK is initialised; drains `mailbox` when woken.
    explicit GtkWindowShell(MainThreadMailbox& mailbox);
    ~GtkWindowShell() override;

    // Once GTK runs: serves the bundle, sets the default icon, creates the windows of the
    // configuration. `on_exit` ends the event loop with a status.
    Status start(const ShellConfig& config, CommandHandler on_command,
                 std::function<void(int)> on_exit);

    // A sentence every page window created from now on offers the settings page to show.
    void set_page_notice(std::string notice) { page_notice_ = std::move(notice); }

    // On Wayland: monitors and the overlay's output come from the compositor through this
    // connection, the overlay's keys go to `overlay_keys` (any thread may read what it is
    // given), and their layout group to `layout`. Set before `start`.
    using OverlayKeySink = std::function<void(KeyMessage message, std::uint32_t virtual_key)>;
    void use_wayland(WaylandDesktopConnection& connection, OverlayKeySink overlay_keys,
                     GdkKeyboardLayout& layout);

    // On GNOME's Wayland session: monitors, the pointer and the overlay come from GNOME Shell
    // through Zentrivo's extension. Set before `start`.
    void use_gnome_shell(GnomeDesktop& desktop) { gnome_ = &desktop; }

    // The GTK window of that label, or nullptr; for the close button of tests and tools.
    GtkWindow* native_window(std::string_view label);

private:
    bool do_has_window(std::string_view label) override;
    Status do_create_window(const WindowDefinition& definition) override;
    Status do_show(std::string_view label) override;
    Status do_hide(std::string_view label) override;
    Status do_unminimize(std::string_view label) override;
    Status do_set_focus(std::string_view label) override;
    Status do_set_icon(std::string_view label, const Image& icon) override;
    Result<bool> do_is_visible(std::string_view label) override;
    Status do_set_focusable(std::string_view label, bool focusable) override;
    Status do_set_ignore_cursor_events(std::string_view label, bool ignore) override;
    Status do_raise_topmost_without_activation(std::string_view label) override;
    Status do_disable_transitions(std::string_view label) override;
    Result<Point> do_outer_position(std::string_view label) override;
    Result<Size> do_inner_size(std::string_view label) override;
    Status do_set_position(std::string_view label, Point position) override;
    Status do_set_size(std::string_view label, Size size) override;
    void do_set_close_handler(std::string_view label,
                              std::function<CloseDecision()> handler) override;
    Result<PointF> do_cursor_position() override;
    Result<std::optional<Monitor>> do_monitor_from_point(PointF point) override;
    Result<std::optional<Monitor>> do_primary_monitor() override;
    Result<std::vector<Monitor>> do_available_monitors() override;
    Status do_emit(std::string_view event, std::string_view payload_json) override;
    void do_request_exit(int code) override;

    std::optional<CommandReply> on_page_command(std::string_view label, std::string_view command,
                                                const nlohmann::json& args) override;
    bool on_close_request(std::string_view label) override;
    void on_window_destroyed(std::string_view label) override;

    void wake_main_thread() noexcept override;

    // The live window of that label, or nullptr.
    PageWindow* find(std::string_view label);
    Result<PageWindow*> require(std::string_view label);
    int scale() const;

    void watch_layer_keys(PageWindow& page);
    static gboolean on_layer_key(GtkWidget* widget, GdkEvent* event, gpointer self);
    // The keys still down when the overlay lets the keyboard go: their releases go elsewhere, so
    // the hook is told of them here.
    void release_layer_keys();

    // The overlay where GNOME Shell shows its picture, or null.
    // The outputs of the Wayland session, from the compositor or from GNOME Shell.
    Result<std::vector<Monitor>> wayland_monitors();
    PageWindow* gnome_overlay(std::string_view label);
    Status place_gnome_overlay(PageWindow& window, Point position);

    GnomeDesktop* gnome_ = nullptr;
    WaylandDesktopConnection* wayland_ = nullptr;
    OverlayKeySink overlay_keys_;
    GdkKeyboardLayout* wayland_layout_ = nullptr;
    std::set<std::uint32_t> layer_keys_down_;
    // Which output the layer-shell overlay covers, and its moves between outputs.
    std::unique_ptr<WaylandOverlayPlacement> wayland_placement_;
    MainThreadWake wake_;
    CommandHandler on_command_;
    std::function<void(int)> on_exit_;
    std::unique_ptr<WebKitPageContexts> contexts_;
    std::function<PageAsset(std::string_view path)> serve_page_asset_;
    std::string page_notice_;
    // A destroyed window stays here until its signal handlers have returned.
    WindowRegistry<std::unique_ptr<PageWindow>> windows_;
    std::map<std::string, std::function<CloseDecision()>, std::less<>> close_handlers_;
};

} // namespace zentrivo::linux_desktop
