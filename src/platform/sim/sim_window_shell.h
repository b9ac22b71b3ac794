#pragma once

#include "platform/common/main_thread_check.h"
#include "platform/common/main_thread_mailbox.h"
#include "platform/sim/sim_world.h"
#include "platform/window_shell.h"

namespace zentrivo::sim {

// Created on the thread that drives the world, which is the sim's main thread.
class SimWindowShell final : public WindowShell, private MainThreadMailbox::Receiver {
public:
    explicit SimWindowShell(SimWorld& world);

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

    // How many posted events the mailbox dropped because the main thread fell behind.
    std::uint64_t dropped_events() const { return mailbox_.dropped_events(); }

    // The user asks to close the window: its handler decides, else it is destroyed.
    void user_closes(std::string_view label);
    // The user minimises the window (for tests of restoring).
    void user_minimizes(std::string_view label);

private:
    void deliver_event(std::string_view event, std::string_view payload_json) override;
    void run_request(const MainThreadRequest& request) override;

    SimWindow* find(std::string_view label);
    void record_op(std::string_view label, std::string_view op, nlohmann::json arguments = {});
    // The window operation fails while the world says so; otherwise `nullopt`.
    std::optional<Status> injected_failure(std::string_view operation);

    SimWorld& world_;
    MainThreadCheck main_thread_;
    MainThreadMailbox mailbox_;
};

} // namespace zentrivo::sim
