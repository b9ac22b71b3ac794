#pragma once

#include "platform/application_host.h"
#include "platform/windows/webview2/webview_runtime.h"
#include "platform/windows/win32_file_system.h"
#include "platform/windows/win32_message_window.h"
#include "platform/windows/win32_shortcut_service.h"
#include "platform/windows/win32_single_instance.h"
#include "platform/windows/win32_window_shell.h"

namespace zentrivo::windows {

// The Win32 application: single instance, the page windows, WebView2 when the system has it, and
// the message loop of the main thread.
class Win32ApplicationHost final : public ApplicationHost {
public:
    Win32ApplicationHost(MessageWindow& main_window, Win32WindowShell& shell,
                         Win32ShortcutService& shortcuts);

    bool hand_over_to_running_copy(std::string_view identifier) override;
    // How a build or setup failure reaches the user; a message box unless replaced (tests).
    void set_failure_reporter(std::function<void(const std::string& text)> reporter) {
        report_failure_ = std::move(reporter);
    }
    Result<int> run(const ShellConfig& config, HostCallbacks callbacks) override;

private:
    void start_pages(const ShellConfig& config);
    // Another program's request to end (win32_quit_request.h) ends the program as the tray's Exit
    // does.
    void accept_quit_requests();
    void deliver_exit_events();

    MessageWindow& main_window_;
    Win32WindowShell& shell_;
    Win32ShortcutService& shortcuts_;
    SingleInstance single_instance_;
    webview2::WebViewRuntime runtime_;
    HostCallbacks callbacks_;
    bool exit_events_delivered_ = false;
    std::function<void(const std::string&)> report_failure_;
};

} // namespace zentrivo::windows
