#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/application_host.h"
#include "platform/common/page_event_gate.h"
#include "platform/window_definition.h"
#include "platform/windows/webview2/page_bridge.h"
#include "platform/windows/webview2/webview2_api.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows::webview2 {

// What a page view needs from the shell around it.
struct PageViewServices {
    std::function<PageAsset(std::string_view path)> serve_page_asset;
    CommandHandler on_command;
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
    // Sends {kind: "event", event, payload}. Held, in order, while the page's document is not yet
    // loaded: the browser drops a message posted to a document that is still loading, and the
    // page's listeners exist only once its scripts have run.
    void post_event(std::string_view event, std::string_view payload_json);
    void fit_to_parent();
    // Tells the browser whether the page can be seen. Hiding the parent window alone does not
    // always make the page's document hidden, and pages stop their animations only when it is.
    // Kept until the browser control exists when it is not there yet.
    void set_visible(bool visible);

private:
    HRESULT on_controller_created(HRESULT result, ICoreWebView2Controller* controller);
    void configure(ICoreWebView2* webview);
    void on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
    void on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args);
    void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args, bool top_level);
    void post_json(const std::string& json);

    HWND parent_;
    WindowDefinition definition_;
    PageViewServices services_;
    ComPtr<ICoreWebView2Environment> environment_;
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2> webview_;
    PageEventGate events_{[this](const std::string& message) { post_json(message); }};
    bool visible_ = true;
};

} // namespace zentrivo::windows::webview2
