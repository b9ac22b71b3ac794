#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/common/main_thread_mailbox.h"
#include "platform/common/window_registry.h"
#include "platform/displays.h"
#include "platform/window_shell.h"
#include "platform/windows/webview2/page_view.h"
#include "platform/windows/win32_message_window.h"
#include "platform/windows/win32_page_window.h"

namespace zentrivo::windows {

// Win32 page windows found by label. The main thread owns the windows and makes every call but
// the posting ones. Its parts live in files by job: the shell's window operations
// (win32_window_shell.cpp), the overlay's window styles (win32_window_shell_overlay.cpp), the
// pages hosted in the windows (win32_window_shell_pages.cpp), the windows' messages
// (win32_window_shell_messages.cpp), the main thread's queue and the mailbox's wake-up
// (win32_window_shell_posting.cpp) and the monitor and pointer queries
// (win32_window_shell_monitors.cpp).
class Win32WindowShell final : public WindowShell, public Displays {
public:
    // Drains `mailbox` when the main window gets the wake-up message.
    Win32WindowShell(MessageWindow& main_window, MainThreadMailbox& mailbox);
    ~Win32WindowShell() override;

    // Set by the application host.
    void set_page_services(webview2::PageViewServices services) { page_services_ = services; }
    void set_end_session_handler(std::function<void()> handler) {
        end_session_handler_ = std::move(handler);
    }
    // Gives every window (present and future) a page in `environment`.
    void attach_pages(webview2::ICoreWebView2Environment* environment);
    // Closes every page and lets go of the browser environment; the windows stay.
    void detach_pages();
    // Shows `text` in every window instead of its page.
    void show_placeholder(const std::wstring& text);
    // The icon a window gets when it sets none of its own.
    void set_default_icon(Image icon) { default_icon_ = std::move(icon); }

    HWND native_handle(std::string_view label);
    // What the window shows in place of its page; empty while it has its page or none is needed.
    std::wstring placeholder(std::string_view label);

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

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(PageWindow& page, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT paint_placeholder(PageWindow& page);
    PageWindow* find(std::string_view label);
    void refresh_visibility(PageWindow& page);
    void destroyed(HWND window);
    void attach_page(PageWindow& page);

    MessageWindow& main_window_;
    WindowRegistry<std::unique_ptr<PageWindow>> windows_;
    webview2::PageViewServices page_services_;
    ComPtr<webview2::ICoreWebView2Environment> environment_;
    std::wstring placeholder_;
    std::function<void()> end_session_handler_;
    std::optional<Image> default_icon_;
};

} // namespace zentrivo::windows
