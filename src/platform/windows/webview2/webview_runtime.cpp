#include "platform/windows/webview2/webview_runtime.h"

#include <memory>
#include <utility>

#include "platform/windows/run_key_store.h"
#include "platform/windows/system_error.h"
#include "platform/windows/webview2/com_callback.h"

namespace zentrivo::windows::webview2 {

std::string WebViewRuntime::missing_runtime_text(const std::string& detail) {
    return "Zentrivo needs the Microsoft Edge WebView2 Runtime to show its pages, and it could not "
           "be started: " +
           detail +
           ". Install the WebView2 Runtime from Microsoft and start Zentrivo again. The keyboard "
           "hook, the tray menu and the pointer still work without it.";
}

void WebViewRuntime::create_environment(const std::filesystem::path& user_data_folder,
                                        EnvironmentReady ready, Unavailable unavailable) {
    // Only the copy beside the executable is loaded, never one found along the search path.
    const std::filesystem::path loader_path =
        std::filesystem::path(running_executable_path()).parent_path() / L"WebView2Loader.dll";
    loader_.reset(LoadLibraryExW(loader_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!loader_) {
        unavailable(missing_runtime_text("WebView2Loader.dll was not found beside the program (" +
                                         last_os_error_description() + ")"));
        return;
    }
    const auto create =
        reinterpret_cast<CreateEnvironmentWithOptionsFunction>(reinterpret_cast<void*>(
            GetProcAddress(loader_.get(), "CreateCoreWebView2EnvironmentWithOptions")));
    if (create == nullptr) {
        unavailable(missing_runtime_text("WebView2Loader.dll does not offer "
                                         "CreateCoreWebView2EnvironmentWithOptions"));
        return;
    }
    // Exactly one answer, whether the loader fails at once or through the handler.
    auto answered = std::make_shared<bool>(false);
    auto shared_unavailable = std::make_shared<Unavailable>(
        [answered, unavailable = std::move(unavailable)](const std::string& reason) {
            if (!std::exchange(*answered, true)) {
                unavailable(reason);
            }
        });
    auto handler = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                 HRESULT, ICoreWebView2Environment*>(
        [ready = std::move(ready), shared_unavailable,
         answered](HRESULT result, ICoreWebView2Environment* environment) {
            if (FAILED(result) || environment == nullptr) {
                (*shared_unavailable)(
                    missing_runtime_text(os_error_description(static_cast<std::uint32_t>(result))));
            } else if (!std::exchange(*answered, true)) {
                ready(environment);
            }
            return S_OK;
        });
    const HRESULT started = create(nullptr, user_data_folder.c_str(), nullptr, handler.get());
    if (FAILED(started)) {
        (*shared_unavailable)(
            missing_runtime_text(os_error_description(static_cast<std::uint32_t>(started))));
    }
}

} // namespace zentrivo::windows::webview2
