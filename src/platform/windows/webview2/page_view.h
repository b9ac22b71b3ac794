#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/application_host.h"
#include "platform/window_definition.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/webview2/webview2_api.h"

namespace zentrivo::windows::webview2 {

// The origin the page bundle is served from. It is a name no network can answer (".localhost"),
// and every request to it is answered by the host from the embedded bundle.
inline constexpr std::wstring_view PAGE_ORIGIN = L"https://zentrivo.localhost";

// What a page view needs from the shell around it.
struct PageViewServices {
    std::function<PageAsset(std::string_view path)> serve_page_asset;
    std::function<std::optional<CommandReply>(std::string_view command, const nlohmann::json& args,
                                              std::string_view window)>
        on_command;
};

// The WebView2 controller of one page window: serves the bundle, injects the bridge, answers
// commands and delivers events. Lives on the main thread.
class PageView {
public:
    PageView(HWND parent, WindowDefinition definition, PageViewServices services);
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;
    ~PageView();

    // Starts creating the browser control in `environment`; content appears asynchronously.
    void start(ICoreWebView2Environment* environment);
    // Sends {kind: "event", event, payload}; held back until the page exists.
    void post_event(std::string_view event, std::string_view payload_json);
    void fit_to_parent();

    // The path of the bundle that a page URL asks for ("/index.html"); nullopt for any URL outside
    // the bundle's origin. Query and fragment are dropped.
    static std::optional<std::string> bundle_path(std::wstring_view uri);

private:
    HRESULT on_controller_created(HRESULT result, ICoreWebView2Controller* controller);
    void configure(ICoreWebView2* webview);
    void on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
    void on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args);
    void post_json(const std::string& json);

    HWND parent_;
    WindowDefinition definition_;
    PageViewServices services_;
    ComPtr<ICoreWebView2Environment> environment_;
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2> webview_;
    std::deque<std::string> held_back_;
};

} // namespace zentrivo::windows::webview2
