#pragma once

#include "platform/common/main_thread_mailbox.h"
#include "platform/displays.h"
#include "platform/sim/sim_world.h"
#include "platform/window_shell.h"

namespace zentrivo::sim {

// Created on the thread that drives the world, which is the sim's main thread; drains the
// program's mailbox at the world's wake-up.
class SimWindowShell final : public WindowShell, public Displays {
public:
    SimWindowShell(SimWorld& world, MainThreadMailbox& mailbox);

    // The user asks to close the window: its handler decides, else it is destroyed.
    void user_closes(std::string_view label);
    // The user minimises the window (for tests of restoring).
    void user_minimizes(std::string_view label);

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
    void wake_main_thread() noexcept override;
    void write_diagnostic(std::string_view line) override;

    SimWindow* find(std::string_view label);
    void record_op(std::string_view label, std::string_view op, nlohmann::json arguments = {});
    // The window operation fails while the world says so; otherwise `nullopt`.
    std::optional<Status> injected_failure(std::string_view operation);

    SimWorld& world_;
};

} // namespace zentrivo::sim
