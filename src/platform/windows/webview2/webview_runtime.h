#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/windows/webview2/runtime_discovery.h"
#include "platform/windows/webview2/webview2_api.h"

namespace zentrivo::windows::webview2 {

struct EnvironmentStart;

// Starts the WebView2 runtime. WebView2Loader.dll beside the executable is the first choice when
// it is there (a developer's build); a user has no loader, so otherwise the installed runtime is
// found the way the loader finds it (runtime_discovery.h) and its EmbeddedBrowserWebView.dll is
// loaded by full path and asked for the environment directly. Like the loader, it looks for the
// runtime once more and tries again when a start fails after it began (the runtime may have been
// updated in between), and it keeps the runtime's DLL loaded until the process ends.
class WebViewRuntime {
public:
    using EnvironmentReady = std::function<void(ICoreWebView2Environment* environment)>;
    using Unavailable = std::function<void(const std::string& reason)>;

    // Starts creating the browser environment with its data in `user_data_folder`, which must be
    // absolute, on a thread of a single-threaded apartment. Exactly one of the two callbacks runs,
    // on the calling (UI) thread: at once when no runtime can be started, later while the message
    // loop runs otherwise.
    void create_environment(const std::filesystem::path& user_data_folder, EnvironmentReady ready,
                            Unavailable unavailable);

    // The runtime that was started without the loader; empty before or when the loader was used.
    std::optional<RuntimeInstallation> started_runtime() const;

    // The user-facing text for a runtime that cannot be used.
    static std::string missing_runtime_text(const std::string& detail);

private:
    std::shared_ptr<EnvironmentStart> start_;
};

} // namespace zentrivo::windows::webview2
