#include "platform/windows/webview2/webview_runtime.h"

#include <memory>
#include <system_error>
#include <utility>

#include "platform/windows/executable_path.h"
#include "platform/windows/system_error.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/webview2/com_callback.h"
#include "platform/windows/webview2/environment_options.h"

namespace zentrivo::windows::webview2 {
namespace {

std::string hresult_text(HRESULT result) {
    return os_error_description(static_cast<std::uint32_t>(result));
}

// The handler that receives the environment; reports a failure through `unavailable`.
ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>
environment_handler(WebViewRuntime::EnvironmentReady ready,
                    std::shared_ptr<WebViewRuntime::Unavailable> unavailable) {
    return make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                         ICoreWebView2Environment*>(
        [ready = std::move(ready), unavailable](HRESULT result,
                                                ICoreWebView2Environment* environment) {
            if (FAILED(result) || environment == nullptr) {
                (*unavailable)(WebViewRuntime::missing_runtime_text(
                    "the runtime did not start (" +
                    hresult_text(FAILED(result) ? result : E_POINTER) + ")"));
            } else {
                ready(environment);
            }
            return S_OK;
        });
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
    // Exactly one answer, whether the runtime fails at once or through the handler.
    auto answered = std::make_shared<bool>(false);
    auto once = std::make_shared<Unavailable>(
        [answered, unavailable = std::move(unavailable)](const std::string& reason) {
            if (!std::exchange(*answered, true)) {
                unavailable(reason);
            }
        });
    EnvironmentReady ready_once =
        [answered, ready = std::move(ready)](ICoreWebView2Environment* environment) {
            if (!std::exchange(*answered, true)) {
                ready(environment);
            }
        };
    std::error_code ignored;
    std::filesystem::create_directories(user_data_folder, ignored);

    std::vector<std::string> looked_at;
    std::string why_not;
    if (start_with_loader(user_data_folder, ready_once, once, why_not)) {
        return;
    }
    looked_at.push_back(why_not);
    RuntimeSearch search = find_runtimes();
    for (const RuntimeInstallation& runtime : search.found) {
        if (start_installed(runtime, user_data_folder, ready_once, once, why_not)) {
            return;
        }
        looked_at.push_back(why_not);
    }
    looked_at.insert(looked_at.end(), search.not_found.begin(), search.not_found.end());
    std::string detail = "no installed runtime was found. Zentrivo looked for";
    for (std::size_t i = 0; i < looked_at.size(); ++i) {
        detail += (i == 0 ? " " : "; ") + looked_at[i];
    }
    (*once)(missing_runtime_text(detail));
}

bool WebViewRuntime::start_with_loader(const std::filesystem::path& user_data_folder,
                                       EnvironmentReady& ready, const Answer& unavailable,
                                       std::string& why_not) {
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
    module_ = std::move(loader);
    const HRESULT started = create(nullptr, user_data_folder.c_str(), nullptr,
                                   environment_handler(ready, unavailable).get());
    if (FAILED(started)) {
        (*unavailable)(missing_runtime_text("WebView2Loader.dll could not start the runtime (" +
                                            hresult_text(started) + ")"));
    }
    return true;
}

bool WebViewRuntime::start_installed(const RuntimeInstallation& runtime,
                                     const std::filesystem::path& user_data_folder,
                                     EnvironmentReady& ready, const Answer& unavailable,
                                     std::string& why_not) {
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
    const ComPtr<ICoreWebView2EnvironmentOptions> options =
        EnvironmentOptions::create(runtime.version.text());
    const HRESULT started = create(true, runtime.kind, user_data_folder.c_str(), options.get(),
                                   environment_handler(ready, unavailable).get());
    if (FAILED(started)) {
        why_not = where + ", which refused to start (" + hresult_text(started) + ")";
        return false;
    }
    module_ = std::move(module);
    started_ = runtime;
    return true;
}

} // namespace zentrivo::windows::webview2
