#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/application_host.h"
#include "platform/common/main_thread_check.h"
#include "platform/common/main_thread_mailbox.h"
#include "platform/common/window_registry.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/main_thread_queue.h"
#include "platform/linux/main_thread_wake.h"
#include "platform/linux/page_window.h"
#include "platform/window_shell.h"

namespace zentrivo::linux_desktop {

// The window shell on GTK 3 and WebKitGTK: page windows by label, monitors and the pointer
// through XRandR on GDK's X connection, events to the pages, the main thread's task queue.
// Positions and sizes are physical pixels; GTK's logical units are scaled by GDK's factor.
class GtkWindowShell final : public WindowShell,
                             public PageWindowEvents,
                             private MainThreadMailbox::Receiver {
public:
    using CommandHandler = std::function<std::optional<CommandReply>(
        std::string_view command, const nlohmann::json& args, std::string_view window)>;

    // Constructed on the main thread, before GTK is initialised.
    GtkWindowShell();
    ~GtkWindowShell() override;

    // Once GTK runs: serves the bundle, sets the default icon, creates the windows of the
    // configuration. `on_exit` ends the event loop with a status.
    Status start(const ShellConfig& config, CommandHandler on_command,
                 std::function<void(int)> on_exit);

    // A sentence every page window created from now on offers the settings page to show.
    void set_page_notice(std::string notice) { page_notice_ = std::move(notice); }

    // The GTK window of that label, or nullptr; for the close button of tests and tools.
    GtkWindow* native_window(std::string_view label);

    // The main thread's calls; other threads use only the posting methods.
    bool has_window(std::string_view label) override;
    Status create_window(const WindowDefinition& definition) override;
    Status show(std::string_view label) override;
    Status hide(std::string_view label) override;
    Status unminimize(std::string_view label) override;
    Status set_focus(std::string_view label) override;
    Status set_icon(std::string_view label, const Image& icon) override;
    Result<bool> is_visible(std::string_view label) override;
    Status set_focusable(std::string_view label, bool focusable) override;
    Status set_ignore_cursor_events(std::string_view label, bool ignore) override;
    Status raise_topmost_without_activation(std::string_view label) override;
    Status disable_transitions(std::string_view label) override;
    Result<Point> outer_position(std::string_view label) override;
    Result<Size> inner_size(std::string_view label) override;
    Status set_position(std::string_view label, Point position) override;
    Status set_size(std::string_view label, Size size) override;
    void set_close_handler(std::string_view label, std::function<CloseDecision()> handler) override;
    Result<PointF> cursor_position() override;
    Result<std::optional<Monitor>> monitor_from_point(PointF point) override;
    Result<std::optional<Monitor>> primary_monitor() override;
    Result<std::vector<Monitor>> available_monitors() override;
    Status emit(std::string_view event, std::string_view payload_json) override;
    void post_to_main(std::function<void()> task) override;
    bool post_event(std::string_view event, std::string_view payload_json) noexcept override;
    void post_request(const MainThreadRequest& request) noexcept override;
    void request_exit(int code) override;

private:
    std::optional<CommandReply> on_page_command(std::string_view label, std::string_view command,
                                                const nlohmann::json& args) override;
    bool on_close_request(std::string_view label) override;
    void on_window_destroyed(std::string_view label) override;
    void on_page_caught_up(std::string_view label) override;

    void deliver_event(std::string_view event, std::string_view payload_json) override;
    void run_request(const MainThreadRequest& request) override;
    void drain_mailbox();
    // Whether a hidden popup's page is still handling what it got while it was shown.
    bool hidden_popup_catching_up();
    void hold(std::function<void()> work);
    // After the wait's limit: a page that did not answer in time is not waited for again.
    void give_up_on_hidden_popups();
    void release_held();

    // The live window of that label, or nullptr.
    PageWindow* find(std::string_view label);
    Result<PageWindow*> require(std::string_view label);
    int scale() const;

    MainThreadCheck main_thread_;
    MainThreadQueue queue_;
    MainThreadWake wake_;
    MainThreadMailbox mailbox_;
    CommandHandler on_command_;
    std::function<void(int)> on_exit_;
    WebKitWebContext* context_ = nullptr;
    std::string page_notice_;
    // A destroyed window stays here until its signal handlers have returned.
    WindowRegistry<std::unique_ptr<PageWindow>> windows_;
    std::map<std::string, std::function<CloseDecision()>, std::less<>> close_handlers_;
    // The hook's requests and events that wait, in order, for a hidden popup's page to catch up.
    std::deque<std::function<void()>> held_;
    SourceId hold_limit_;
};

} // namespace zentrivo::linux_desktop
