#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/status.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/webview2/webview2_api.h"

namespace zentrivo::windows::webview2 {

// Finds the WebView2 runtime the documented way: WebView2Loader.dll next to the executable, whose
// CreateCoreWebView2EnvironmentWithOptions locates the installed Evergreen runtime (or the folder
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names, which the loader honours by itself).
class WebViewRuntime {
public:
    using EnvironmentReady = std::function<void(ICoreWebView2Environment* environment)>;
    using Unavailable = std::function<void(const std::string& reason)>;

    // Starts creating the browser environment with its data in `user_data_folder`. Exactly one of
    // the two callbacks runs, on the calling (UI) thread: at once when the loader is missing,
    // later while the message loop runs otherwise.
    void create_environment(const std::filesystem::path& user_data_folder, EnvironmentReady ready,
                            Unavailable unavailable);

    // The user-facing text for a runtime that cannot be used.
    static std::string missing_runtime_text(const std::string& detail);

private:
    UniqueModule loader_;
};

} // namespace zentrivo::windows::webview2
