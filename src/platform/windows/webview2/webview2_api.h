#pragma once

// The parts of the WebView2 COM API this program calls, declared from the published reference.
// A COM interface is an ordered table of functions, so each interface below lists every method up
// to the last one used, in the documented order; methods the program never calls keep their slot
// under their documented name with untyped parameters. Interfaces the program only passes along
// are left opaque.

#include <cstdint>

#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

namespace zentrivo::windows::webview2 {

struct EventRegistrationToken {
    std::int64_t value;
};

struct Color {
    BYTE a;
    BYTE r;
    BYTE g;
    BYTE b;
};

enum WebResourceContext : int { WEB_RESOURCE_CONTEXT_ALL = 0 };

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2WebResourceResponse : IUnknown {};
struct ICoreWebView2HttpRequestHeaders : IUnknown {};
struct ICoreWebView2Deferral : IUnknown {};

#define ZENTRIVO_SLOT(name) virtual HRESULT STDMETHODCALLTYPE name(void*, void*) = 0

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* created) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* created) = 0;
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR id) = 0;
};

struct ICoreWebView2Environment : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                              LPCWSTR headers, ICoreWebView2WebResourceResponse** response) = 0;
};

struct ICoreWebView2Settings : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** h) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** r) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* r) = 0;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
    ZENTRIVO_SLOT(remove_NavigationStarting);
    ZENTRIVO_SLOT(add_ContentLoading);
    ZENTRIVO_SLOT(remove_ContentLoading);
    ZENTRIVO_SLOT(add_SourceChanged);
    ZENTRIVO_SLOT(remove_SourceChanged);
    ZENTRIVO_SLOT(add_HistoryChanged);
    ZENTRIVO_SLOT(remove_HistoryChanged);
    ZENTRIVO_SLOT(add_NavigationCompleted);
    ZENTRIVO_SLOT(remove_NavigationCompleted);
    // Frame navigations go through the same check as the top-level document's.
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
    ZENTRIVO_SLOT(remove_FrameNavigationStarting);
    ZENTRIVO_SLOT(add_FrameNavigationCompleted);
    ZENTRIVO_SLOT(remove_FrameNavigationCompleted);
    ZENTRIVO_SLOT(add_ScriptDialogOpening);
    ZENTRIVO_SLOT(remove_ScriptDialogOpening);
    ZENTRIVO_SLOT(add_PermissionRequested);
    ZENTRIVO_SLOT(remove_PermissionRequested);
    ZENTRIVO_SLOT(add_ProcessFailed);
    ZENTRIVO_SLOT(remove_ProcessFailed);
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) = 0;
    ZENTRIVO_SLOT(RemoveScriptToExecuteOnDocumentCreated);
    ZENTRIVO_SLOT(ExecuteScript);
    ZENTRIVO_SLOT(CapturePreview);
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
    ZENTRIVO_SLOT(PostWebMessageAsString);
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
    ZENTRIVO_SLOT(remove_WebMessageReceived);
    ZENTRIVO_SLOT(CallDevToolsProtocolMethod);
    ZENTRIVO_SLOT(get_BrowserProcessId);
    ZENTRIVO_SLOT(get_CanGoBack);
    ZENTRIVO_SLOT(get_CanGoForward);
    ZENTRIVO_SLOT(GoBack);
    ZENTRIVO_SLOT(GoForward);
    ZENTRIVO_SLOT(GetDevToolsProtocolEventReceiver);
    ZENTRIVO_SLOT(Stop);
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
    ZENTRIVO_SLOT(remove_NewWindowRequested);
    ZENTRIVO_SLOT(add_DocumentTitleChanged);
    ZENTRIVO_SLOT(remove_DocumentTitleChanged);
    ZENTRIVO_SLOT(get_DocumentTitle);
    ZENTRIVO_SLOT(AddHostObjectToScript);
    ZENTRIVO_SLOT(RemoveHostObjectFromScript);
    ZENTRIVO_SLOT(OpenDevToolsWindow);
    ZENTRIVO_SLOT(add_ContainsFullScreenElementChanged);
    ZENTRIVO_SLOT(remove_ContainsFullScreenElementChanged);
    ZENTRIVO_SLOT(get_ContainsFullScreenElement);
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
    ZENTRIVO_SLOT(remove_WebResourceRequested);
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                                    WebResourceContext context) = 0;
};

struct ICoreWebView2Controller : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    ZENTRIVO_SLOT(get_ZoomFactor);
    ZENTRIVO_SLOT(put_ZoomFactor);
    ZENTRIVO_SLOT(add_ZoomFactorChanged);
    ZENTRIVO_SLOT(remove_ZoomFactorChanged);
    ZENTRIVO_SLOT(SetBoundsAndZoomFactor);
    ZENTRIVO_SLOT(MoveFocus);
    ZENTRIVO_SLOT(add_MoveFocusRequested);
    ZENTRIVO_SLOT(remove_MoveFocusRequested);
    ZENTRIVO_SLOT(add_GotFocus);
    ZENTRIVO_SLOT(remove_GotFocus);
    ZENTRIVO_SLOT(add_LostFocus);
    ZENTRIVO_SLOT(remove_LostFocus);
    ZENTRIVO_SLOT(add_AcceleratorKeyPressed);
    ZENTRIVO_SLOT(remove_AcceleratorKeyPressed);
    ZENTRIVO_SLOT(get_ParentWindow);
    ZENTRIVO_SLOT(put_ParentWindow);
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) = 0;
};

struct ICoreWebView2Controller2 : ICoreWebView2Controller {
    virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) = 0;
};

#undef ZENTRIVO_SLOT

// {c979903e-d4ca-4228-92eb-47ee3fa96eab}
inline constexpr IID IID_ICoreWebView2Controller2 = {
    0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};

// Exported by WebView2Loader.dll.
using CreateEnvironmentWithOptionsFunction = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_executable_folder, PCWSTR user_data_folder, IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

} // namespace zentrivo::windows::webview2
