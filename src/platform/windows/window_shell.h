#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/window_shell.h"
#include "platform/windows/message_window.h"
#include "platform/windows/taskbar_guard.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/webview2/page_view.h"

namespace zentrivo::windows {

// One page window: its HWND, definition, close handler, icons and (when WebView2 runs) its page.
class Win32WindowShell;

struct PageWindow {
    Win32WindowShell* owner = nullptr;
    WindowDefinition definition;
    UniqueWindow window;
    // Written on the main thread whenever the window is shown or hidden; read from any thread.
    std::atomic<bool> visible{false};
    std::function<CloseDecision()> close_handler;
    UniqueIcon big_icon;
    UniqueIcon small_icon;
    std::unique_ptr<webview2::PageView> page;
    // Shown in the window when it has no page (no WebView2 runtime).
    std::wstring placeholder;
    // Used by the overlay, the always-on-top window that never takes the focus: it keeps the
    // taskbar topmost across the overlay's showings.
    TaskbarGuard taskbar_guard;
};

// Win32 page windows found by label. The main thread owns the windows; `is_visible`, `hide`,
// `emit` and `post_to_main` may be called from any thread and never wait for the main thread.
class Win32WindowShell final : public WindowShell {
public:
    explicit Win32WindowShell(MessageWindow& main_window);
    ~Win32WindowShell() override;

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
    void request_exit(int code) override;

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
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(PageWindow& page, UINT message, WPARAM wparam, LPARAM lparam);
    PageWindow* find(std::string_view label);
    Status missing(std::string_view label) const;
    bool on_main_thread() const { return GetCurrentThreadId() == main_thread_; }
    void refresh_visibility(PageWindow& page);
    void destroyed(HWND window);
    void attach_page(PageWindow& page);

    MessageWindow& main_window_;
    const DWORD main_thread_;
    // Guards the map itself (insertions and removals happen on the main thread); held only for a
    // lookup, never across a system call that could wait.
    std::mutex windows_mutex_;
    std::map<std::string, std::unique_ptr<PageWindow>, std::less<>> windows_;
    webview2::PageViewServices page_services_;
    ComPtr<webview2::ICoreWebView2Environment> environment_;
    std::wstring placeholder_;
    std::function<void()> end_session_handler_;
    std::optional<Image> default_icon_;
};

} // namespace zentrivo::windows
