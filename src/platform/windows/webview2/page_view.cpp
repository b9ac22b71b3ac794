/*
 * Hosts one web page inside a Win32 window through WebView2. start asks the environment for a
 * controller, whose callback sets background, bounds and visibility, registers the handlers and
 * only then navigates. From there the browser drives the code: navigations are checked, requests
 * under PAGE_ORIGIN are answered from serve_page_asset, and page messages go to
 * answer_page_message. Outgoing events pass through the gate events_, which the navigation
 * handlers open and close, while replies to page messages go straight to post_json. Size and
 * visibility requested before the controller exists are applied when it arrives.
 */
#include "platform/windows/webview2/page_view.h"

#include <shlwapi.h>

#include "platform/windows/webview2/bridge_script.h"
#include "platform/windows/webview2/com_callback.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows::webview2 {
namespace {

// Owns the strings that WebView2 getters hand out: the caller must release them with
// CoTaskMemFree, which accepts null. The early returns below therefore need no cleanup of their
// own.
struct CoTaskStringTraits {
    using Handle = wchar_t*;
    static Handle empty() { return nullptr; }
    static void close(Handle text) { CoTaskMemFree(text); }
};
using CoTaskString = UniqueHandle<CoTaskStringTraits>;

} // namespace

PageView::PageView(HWND parent, WindowDefinition definition, PageViewServices services)
    : parent_(parent), definition_(std::move(definition)), services_(std::move(services)) {}

// Close shuts the browser control down explicitly instead of leaving that to the last Release. It
// runs in the destructor's body, while the members the handlers use still exist.
PageView::~PageView() {
    if (controller_) {
        controller_->Close();
    }
}

// Returns before any control exists; the result arrives later in on_controller_created. The
// environment is kept because on_resource_request needs it to build responses.
void PageView::start(ICoreWebView2Environment* environment) {
    environment_ = ComPtr<ICoreWebView2Environment>::add_ref(environment);
    auto handler = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                 ICoreWebView2Controller*>(
        [this](HRESULT result, ICoreWebView2Controller* controller) {
            return on_controller_created(result, controller);
        });
    environment->CreateCoreWebView2Controller(parent_, handler.get());
}

// Runs once the browser has finished creating the control. The pointer is only lent for the call,
// so add_ref takes the reference that keeps the control alive.
HRESULT PageView::on_controller_created(HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || controller == nullptr) {
        return S_OK; // The window stays without content; the rest of the program works on.
    }
    controller_ = ComPtr<ICoreWebView2Controller>::add_ref(controller);
    // The background is set before navigation, so the default colour does not show first. The
    // setter belongs to a later interface, hence the query; a runtime without it keeps its default
    // background.
    if (definition_.transparent || definition_.background) {
        ComPtr<ICoreWebView2Controller2> with_background;
        if (SUCCEEDED(
                controller->QueryInterface(IID_ICoreWebView2Controller2,
                                           reinterpret_cast<void**>(with_background.receive())))) {
            // With transparent set, alpha is forced to 0 whatever the background says: no
            // background gives {0, 0, 0, 0}, and an opaque one keeps its r, g and b but loses its
            // alpha. Without transparent the background's own alpha is used.
            const Rgba colour = definition_.background.value_or(Rgba{0, 0, 0, 0});
            with_background->put_DefaultBackgroundColor(
                {definition_.transparent ? BYTE{0} : colour.a, colour.r, colour.g, colour.b});
        }
    }
    if (FAILED(controller->get_CoreWebView2(webview_.receive())) || !webview_) {
        return S_OK;
    }
    fit_to_parent();
    // Applies what set_visible recorded while there was no controller; without such a call
    // visible_ is still true.
    controller->put_IsVisible(visible_ ? TRUE : FALSE);
    // Must come before Navigate: the bridge script, the request filter and the handlers have to be
    // in place when the first document is requested, or that document would load without them.
    configure(webview_.get());
    webview_->Navigate((std::wstring(PAGE_ORIGIN) + L"/" + to_utf16(definition_.page)).c_str());
    return S_OK;
}

// Registers everything the page depends on, once per control. The handlers capture this and run on
// the thread that created the control, so the members they touch need no lock.
void PageView::configure(ICoreWebView2* webview) {
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(webview->get_Settings(settings.receive())) && settings) {
        settings->put_AreHostObjectsAllowed(FALSE);
        settings->put_IsStatusBarEnabled(FALSE);
        settings->put_IsZoomControlEnabled(FALSE);
        // The overlay is a drawing surface, not a document: no context menu on it.
        if (!definition_.focusable) {
            settings->put_AreDefaultContextMenusEnabled(FALSE);
        }
    }

    // Runs in each new document before the page's own scripts, so they can rely on the bridge from
    // their first line. No completion handler is passed, as nothing here waits for the script's
    // id.
    webview->AddScriptToExecuteOnDocumentCreated(bridge_script(definition_.label).c_str(), nullptr);

    // Each registration below overwrites this token. That is enough because no handler is removed
    // again; removing one would need a token of its own.
    EventRegistrationToken token{};
    webview->add_WebMessageReceived(
        make_callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                      ICoreWebView2WebMessageReceivedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                on_web_message(args);
                return S_OK;
            })
            .get(),
        &token);

    // The pages never leave the bundle: any other address, typed, linked or redirected to, is
    // refused, in the top-level document and in frames alike.
    webview->add_NavigationStarting(
        make_callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                      ICoreWebView2NavigationStartingEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                on_navigation_starting(args, true);
                return S_OK;
            })
            .get(),
        &token);
    webview->add_FrameNavigationStarting(
        make_callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                      ICoreWebView2NavigationStartingEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                on_navigation_starting(args, false);
                return S_OK;
            })
            .get(),
        &token);
    // A document that has loaded has run its scripts: the bridge and the page's listeners exist.
    // A failed or refused navigation leaves the gate as it was.
    webview->add_NavigationCompleted(
        make_callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                      ICoreWebView2NavigationCompletedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                BOOL success = FALSE;
                // success starts as FALSE, so a getter that fails counts as a failed load and the
                // gate stays shut.
                if (SUCCEEDED(args->get_IsSuccess(&success)) && success) {
                    events_.open();
                }
                return S_OK;
            })
            .get(),
        &token);

    webview->add_NewWindowRequested(
        make_callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                      ICoreWebView2NewWindowRequestedEventArgs*>(
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                args->put_Handled(TRUE); // handled without a window: no popup ever opens
                return S_OK;
            })
            .get(),
        &token);

    // The browser raises WebResourceRequested only for addresses that match a filter, so this call
    // and the handler below work only together.
    webview->AddWebResourceRequestedFilter((std::wstring(PAGE_ORIGIN) + L"/*").c_str(),
                                           WEB_RESOURCE_CONTEXT_ALL);
    webview->add_WebResourceRequested(
        make_callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                      ICoreWebView2WebResourceRequestedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                on_resource_request(args);
                return S_OK;
            })
            .get(),
        &token);
}

void PageView::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args,
                                      bool top_level) {
    CoTaskString uri;
    // An address that cannot be read is refused like a foreign one. The check comes before the
    // gate is touched: a refused navigation leaves the old document in place, and no successful
    // completion would follow to reopen a closed gate.
    if (FAILED(args->get_Uri(uri.receive())) || !uri || !is_from_bundle(uri.get())) {
        args->put_Cancel(TRUE);
        return;
    }
    // The document that takes the events is being replaced; events wait for the new one.
    if (top_level) {
        events_.close();
    }
}

// Answers a request from the bundle. A path that bundle_path rejects, an unset service and an
// asset without a MIME type all end in the same 404.
void PageView::on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoTaskString uri;
    if (FAILED(args->get_Request(request.receive())) || !request ||
        FAILED(request->get_Uri(uri.receive())) || !uri) {
        return;
    }
    std::optional<std::string> path = bundle_path(uri.get());
    PageAsset asset;
    if (path && services_.serve_page_asset) {
        asset = services_.serve_page_asset(*path);
    }
    // The MIME type decides, not the content: an empty file that has a type is still served with
    // 200.
    const bool found = !asset.mime_type.empty();
    ComPtr<IStream> content;
    *content.receive() = SHCreateMemStream(reinterpret_cast<const BYTE*>(asset.content.data()),
                                           static_cast<UINT>(asset.content.size()));
    // The header lines are joined by CRLF with none after the last, the form
    // CreateWebResourceResponse takes.
    const std::wstring headers =
        found ? L"Content-Type: " + to_utf16(asset.mime_type) +
                    L"\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store"
              : L"Content-Type: text/plain";
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (SUCCEEDED(environment_->CreateWebResourceResponse(content.get(), found ? 200 : 404,
                                                          found ? L"OK" : L"Not Found",
                                                          headers.c_str(), response.receive()))) {
        args->put_Response(response.get());
    }
}

void PageView::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoTaskString source;
    CoTaskString text;
    if (FAILED(args->get_Source(source.receive())) || !source ||
        FAILED(args->get_WebMessageAsJson(text.receive())) || !text) {
        return;
    }
    // The page's address, its message and this window's label go in together; a message that
    // yields no reply posts nothing. A reply skips the gate, since the document that asked is
    // already running its scripts.
    if (const auto reply = answer_page_message(source.get(), to_utf8(text.get()), definition_.label,
                                               services_.on_command)) {
        post_json(*reply);
    }
}

// A message that event_message cannot build is dropped here. Any other is moved into the gate,
// which calls post_json when it lets it through.
void PageView::post_event(std::string_view event, std::string_view payload_json) {
    std::optional<std::string> message = event_message(event, payload_json);
    if (!message) {
        return;
    }
    events_.send(std::move(*message));
}

void PageView::post_json(const std::string& json) {
    if (webview_) {
        webview_->PostWebMessageAsJson(to_utf16(json).c_str());
    }
}

// The wish is recorded first, so on_controller_created can apply it if the control is still being
// created.
void PageView::set_visible(bool visible) {
    visible_ = visible;
    if (controller_) {
        controller_->put_IsVisible(visible ? TRUE : FALSE);
    }
}

// Does nothing before the controller exists, which loses nothing: on_controller_created calls it
// again with the size the parent has by then. The client rectangle starts at 0,0, so the page
// fills the whole client area.
void PageView::fit_to_parent() {
    if (controller_) {
        RECT bounds{};
        GetClientRect(parent_, &bounds);
        controller_->put_Bounds(bounds);
    }
}

} // namespace zentrivo::windows::webview2
