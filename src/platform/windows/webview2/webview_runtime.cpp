#include "platform/windows/webview2/webview_runtime.h"

#include <system_error>
#include <utility>
#include <vector>

#include "platform/windows/webview2/com_callback.h"
#include "platform/windows/webview2/environment_options.h"
#include "platform/windows/win32_executable_path.h"
#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_text_encoding.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows::webview2 {

// One call of create_environment: where the browser keeps its data, the two answers of which
// exactly one is given, and what became of the attempts so far.
struct EnvironmentStart {
    std::filesystem::path user_data_folder;
    WebViewRuntime::EnvironmentReady ready;
    WebViewRuntime::Unavailable unavailable;
    bool answered = false;
    bool retried = false;
    std::optional<RuntimeInstallation> runtime;

    void succeed(ICoreWebView2Environment* environment) {
        if (!std::exchange(answered, true)) {
            ready(environment);
        }
    }
    void fail(const std::string& reason) {
        if (!std::exchange(answered, true)) {
            unavailable(reason);
        }
    }
};

namespace {

using Start = std::shared_ptr<EnvironmentStart>;

std::string hresult_text(HRESULT result) {
    return os_error_description(static_cast<std::uint32_t>(result));
}

// The runtime's objects can outlive every reference the program holds: the browser releases its
// own when it likes, and COM may still call into the module while the apartment closes down.
// Unloading the DLL, above all after CoUninitialize, could leave such a call without code to run,
// so, as the official loader does, it stays loaded until the process ends.
void keep_loaded_for_process_life(UniqueModule module) {
    (void)module.release();
}

void start_discovered(const Start& start);

// The handler that receives the environment. A failure after the start began is retried once
// with a fresh search when `may_retry` holds (the loader does the same: the runtime may have been
// updated or repaired while it started); otherwise it is the answer.
ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>
environment_handler(const Start& start, bool may_retry) {
    return make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                         ICoreWebView2Environment*>(
        [start, may_retry](HRESULT result, ICoreWebView2Environment* environment) {
            if (SUCCEEDED(result) && environment != nullptr) {
                start->succeed(environment);
            } else if (may_retry && !std::exchange(start->retried, true)) {
                start->runtime.reset();
                start_discovered(start);
            } else {
                start->runtime.reset();
                start->fail(WebViewRuntime::missing_runtime_text(
                    "the runtime did not start (" +
                    hresult_text(FAILED(result) ? result : E_POINTER) + ")"));
            }
            return S_OK;
        });
}

bool start_with_loader(const Start& start, std::string& why_not) {
    // Only the copy beside the executable is loaded, never one found along the search path.
    const std::filesystem::path loader_path =
        std::filesystem::path(running_executable_path()).parent_path() / L"WebView2Loader.dll";
    UniqueModule loader(
        LoadLibraryExW(loader_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!loader) {
        why_not = "WebView2Loader.dll beside the program (" + last_os_error_description() + ")";
        return false;
    }
    const auto create =
        reinterpret_cast<CreateEnvironmentWithOptionsFunction>(reinterpret_cast<void*>(
            GetProcAddress(loader.get(), "CreateCoreWebView2EnvironmentWithOptions")));
    if (create == nullptr) {
        why_not = "WebView2Loader.dll beside the program, which does not offer "
                  "CreateCoreWebView2EnvironmentWithOptions";
        return false;
    }
    keep_loaded_for_process_life(std::move(loader));
    // The loader searches and retries by itself.
    const HRESULT started = create(nullptr, start->user_data_folder.c_str(), nullptr,
                                   environment_handler(start, false).get());
    if (FAILED(started)) {
        start->fail(WebViewRuntime::missing_runtime_text(
            "WebView2Loader.dll could not start the runtime (" + hresult_text(started) + ")"));
    }
    return true;
}

bool start_installed(const Start& start, const RuntimeInstallation& runtime, std::string& why_not) {
    const std::filesystem::path dll = embedded_browser_dll(runtime.folder);
    const std::string where = to_utf8(dll.native());
    // By full path, with the DLL's own folder searched for what it needs in turn.
    UniqueModule module(LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) {
        why_not = where + ", which could not be loaded (" + last_os_error_description() + ")";
        return false;
    }
    const auto create = reinterpret_cast<CreateEnvironmentInternalFunction>(reinterpret_cast<void*>(
        GetProcAddress(module.get(), "CreateWebViewEnvironmentWithOptionsInternal")));
    if (create == nullptr) {
        why_not = where + ", which does not offer CreateWebViewEnvironmentWithOptionsInternal";
        return false;
    }
    keep_loaded_for_process_life(std::move(module));
    const ComPtr<ICoreWebView2EnvironmentOptions> options =
        EnvironmentOptions::create(runtime.version.text());
    start->runtime = runtime;
    const HRESULT started = create(true, runtime.kind, start->user_data_folder.c_str(),
                                   options.get(), environment_handler(start, true).get());
    if (FAILED(started)) {
        start->runtime.reset();
        why_not = where + ", which refused to start (" + hresult_text(started) + ")";
        return false;
    }
    return true;
}

// Tries the runtimes a fresh search finds, in order, until one starts.
void start_discovered(const Start& start, std::vector<std::string> looked_at) {
    const RuntimeSearch search = find_runtimes();
    std::string why_not;
    for (const RuntimeInstallation& runtime : search.found) {
        if (start_installed(start, runtime, why_not)) {
            return;
        }
        looked_at.push_back(why_not);
    }
    looked_at.insert(looked_at.end(), search.not_found.begin(), search.not_found.end());
    std::string detail = search.found.empty()
                             ? "no installed runtime was found. Zentrivo looked for"
                             : "no runtime would start. Zentrivo tried";
    for (std::size_t i = 0; i < looked_at.size(); ++i) {
        detail += (i == 0 ? " " : "; ") + looked_at[i];
    }
    start->fail(WebViewRuntime::missing_runtime_text(detail));
}

void start_discovered(const Start& start) {
    start_discovered(start, {});
}

} // namespace

std::string WebViewRuntime::missing_runtime_text(const std::string& detail) {
    return "Zentrivo needs the Microsoft Edge WebView2 Runtime to show its pages, and it could not "
           "be started: " +
           detail +
           ". Install the WebView2 Runtime from Microsoft and start Zentrivo again. The keyboard "
           "hook, the tray menu and the pointer still work without it.";
}

void WebViewRuntime::create_environment(const std::filesystem::path& user_data_folder,
                                        EnvironmentReady ready, Unavailable unavailable) {
    start_ = std::make_shared<EnvironmentStart>();
    start_->user_data_folder = user_data_folder;
    start_->ready = std::move(ready);
    start_->unavailable = std::move(unavailable);
    std::error_code ignored;
    std::filesystem::create_directories(user_data_folder, ignored);

    std::string why_not;
    if (start_with_loader(start_, why_not)) {
        return;
    }
    start_discovered(start_, {why_not});
}

std::optional<RuntimeInstallation> WebViewRuntime::started_runtime() const {
    return start_ ? start_->runtime : std::nullopt;
}

} // namespace zentrivo::windows::webview2
