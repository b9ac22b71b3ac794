#include "platform/windows/win32_application_host.h"

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/windows/com_apartment.h"
#include "platform/windows/win32_quit_request.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {

Win32ApplicationHost::Win32ApplicationHost(MessageWindow& main_window, Win32WindowShell& shell,
                                           Win32ShortcutService& shortcuts)
    : main_window_(main_window), shell_(shell), shortcuts_(shortcuts),
      single_instance_(main_window) {
    // A GUI process has no console: the failure is shown to the user before the process ends.
    report_failure_ = [](const std::string& text) {
        MessageBoxW(nullptr, to_utf16(text).c_str(), L"Zentrivo", MB_OK | MB_ICONERROR);
    };
}

bool Win32ApplicationHost::hand_over_to_running_copy(std::string_view identifier) {
    single_instance_.set_handler([this] {
        if (callbacks_.on_second_instance) {
            callbacks_.on_second_instance();
        }
    });
    return single_instance_.hand_over_to_running_copy(identifier);
}

Result<int> Win32ApplicationHost::run(const ShellConfig& config, HostCallbacks callbacks) {
    // WebView2 and WIC need the main thread in a single-threaded apartment.
    ComApartment apartment;
    callbacks_ = std::move(callbacks);
    shortcuts_.set_handler(callbacks_.on_shortcut);
    shell_.set_end_session_handler([this] { deliver_exit_events(); });
    accept_quit_requests();
    shell_.set_page_services({config.serve_page_asset, callbacks_.on_command});
    if (config.default_window_icon_rgba.size() == 32 * 32 * 4) {
        shell_.set_default_icon(
            {32,
             32,
             {config.default_window_icon_rgba.begin(), config.default_window_icon_rgba.end()}});
    }

    for (const WindowDefinition& definition : config.windows) {
        if (Status created = shell_.create_window(definition); !created) {
            report_failure_(created.error());
            return created;
        }
    }
    start_pages(config);

    if (callbacks_.setup) {
        if (Status setup = callbacks_.setup(); !setup) {
            report_failure_(setup.error());
            shell_.detach_pages();
            return setup;
        }
    }

    MSG message{};
    BOOL result = 0;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    deliver_exit_events();
    // The pages are COM objects of this apartment and of the loader library: they go before both.
    shell_.detach_pages();
    return result == 0 ? static_cast<int>(message.wParam) : 1;
}

void Win32ApplicationHost::start_pages(const ShellConfig& config) {
    // The browser's own data (cache, storage) goes to the user's local folder, never next to the
    // executable, which is usually not writable.
    std::filesystem::path local;
    wchar_t* folder = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
        local = folder;
    } else {
        local = std::filesystem::temp_directory_path();
    }
    CoTaskMemFree(folder);
    const std::filesystem::path data = local / to_utf16(config.identifier) / L"WebView2";
    runtime_.create_environment(
        data,
        [this](webview2::ICoreWebView2Environment* environment) {
            shell_.attach_pages(environment);
        },
        [this](const std::string& reason) { shell_.show_placeholder(to_utf16(reason)); });
}

void Win32ApplicationHost::accept_quit_requests() {
    const UINT message = quit_request_message();
    if (message == 0) {
        return;
    }
    // The request is asked of the message-only window, which only programs of the same desktop
    // can find, and windows of a lower integrity level cannot send it at all (no message filter
    // lets them). It can do nothing but what the tray's Exit does: the exit request below makes
    // the message loop end, and the exit events release a held mouse button before the tray icon
    // and the hook go with the process.
    main_window_.on(message, [this](WPARAM, LPARAM) -> std::optional<LRESULT> {
        shell_.request_exit(0);
        return 0;
    });
}

void Win32ApplicationHost::deliver_exit_events() {
    if (std::exchange(exit_events_delivered_, true) || !callbacks_.on_run_event) {
        return;
    }
    callbacks_.on_run_event(RunEvent::exit_requested);
    callbacks_.on_run_event(RunEvent::exit);
}

} // namespace zentrivo::windows
