/*
 * Declares the binary contract between the program and the WebView2 runtime: interface tables,
 * plain structs passed by value, interface identifiers and the signatures of the two creation
 * functions. Calls run both ways. The program calls the environment, which creates a controller,
 * which gives out the webview; the browser calls back through the handler interfaces and the
 * environment options, which the program implements. Event handlers receive an args object, read
 * it and answer through its put methods. The order of methods and the exact parameter types are
 * the contract, and the compiler cannot check them against the runtime.
 */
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

// Filled in by an add_ method to name that one registration. Its size is part of the contract, as
// the browser writes all eight bytes through the pointer it is given.
struct EventRegistrationToken {
    std::int64_t value;
};

// Alpha comes first, unlike the common r, g, b, a order, and callers that fill it with braces
// depend on that. It is passed by value, so the layout must stay at these four bytes.
struct Color {
    BYTE a;
    BYTE r;
    BYTE g;
    BYTE b;
};

// The fixed int base keeps the argument at the size the browser expects. ALL makes a filter match
// every kind of request: documents, scripts, images and the rest.
enum WebResourceContext : int { WEB_RESOURCE_CONTEXT_ALL = 0 };

// Declared ahead because the handlers and the environment name these types before their tables
// appear.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
// These interfaces have no methods of their own here, only those of IUnknown, so a smart pointer
// can hold and release them. Calling more on one needs its methods declared from the first one on.
struct ICoreWebView2WebResourceResponse : IUnknown {};
struct ICoreWebView2HttpRequestHeaders : IUnknown {};
struct ICoreWebView2Deferral : IUnknown {};

// Reserves one table entry. The two untyped parameters are not the real ones, so an entry declared
// this way must not be called. To use one, replace the macro in place with the documented
// signature; moving or removing it would shift each entry behind it.
#define ZENTRIVO_SLOT(name) virtual HRESULT STDMETHODCALLTYPE name(void*, void*) = 0

// Reports the outcome of creating the environment. created is lent for the duration of the call,
// so an implementation that keeps it must add a reference.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* created) = 0;
};

// Has the same shape as the handler above but its own identifier, by which the browser tells them
// apart. PageView::start passes one that leads to on_controller_created.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* created) = 0;
};

// Receives the id under which a script was registered, needed only to remove it again. PageView
// passes null in its place.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR id) = 0;
};

// The factory for both the controls and the responses to intercepted requests. It has to outlive
// the creation of a control, because a response is made for each request that is answered.
struct ICoreWebView2Environment : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // The headers are one string with CRLF between the lines. The new response comes back with a
    // reference that the caller must release.
    virtual HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                              LPCWSTR headers, ICoreWebView2WebResourceResponse** response) = 0;
};

// Pairs of get and put. The three IUnknown methods hold entries 0 to 2, so get_IsScriptEnabled is
// entry 3 and put_IsZoomControlEnabled entry 18, which is 144 bytes into the table with 8-byte
// pointers. A pair left out would make the later calls change a different setting. Changes take
// effect with the next navigation, so they are made before the first one.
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

// Both strings are allocated for the caller, who frees them with CoTaskMemFree. The source is the
// address of the document that sent the message.
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    // Gives JSON whatever the page posted: the string hi arrives as "hi", with its quotes.
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
};

// Used for top-level and frame navigations alike; nothing in it tells which, so the receiver has
// to know from the event it registered for. put_Cancel works only while the handler runs, unless
// the event is deferred.
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** h) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

// Setting handled without supplying a window keeps the browser from opening its own popup. The two
// NewWindow methods are declared to keep put_Handled at its entry.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

// The request as the page made it. Its strings, too, are freed by the caller.
struct ICoreWebView2WebResourceRequest : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
};

// A handler answers by putting a response; the browser then uses that one and does not go to the
// network. The response is created by the environment, not by this object.
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** r) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* r) = 0;
};

// Arrives for failed navigations as well, so a handler has to ask get_IsSuccess before it treats
// the document as loaded.
struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;
};

// The event handlers from here on share one shape: Invoke is entry 3, right behind IUnknown, and
// takes the sender and the event's args. They remain separate types because each has its own
// identifier and args.
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// Serves both add_NavigationStarting and add_FrameNavigationStarting, so one identifier covers the
// two events.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// Called only for requests that match a filter set with AddWebResourceRequestedFilter. The browser
// holds the request until Invoke returns, unless the handler takes a deferral.
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// The page itself: navigation, scripts, messages and events. Counting from IUnknown, get_Settings
// is entry 3, Navigate entry 5 and add_NavigationStarting entry 7. With one slot missing, a call
// would land in a neighbouring method with the wrong arguments, and neither compiler nor linker
// would notice.
struct ICoreWebView2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    // Only starts the navigation and returns; the outcome comes through the navigation events.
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
    // A page takes host messages only once its document has loaded.
    virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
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
    // Applies to documents created after the call, not to one already loaded. It also runs in
    // child frames.
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) = 0;
    ZENTRIVO_SLOT(RemoveScriptToExecuteOnDocumentCreated);
    ZENTRIVO_SLOT(ExecuteScript);
    ZENTRIVO_SLOT(CapturePreview);
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    // The text must be valid JSON, or the call fails and nothing is delivered. The page receives
    // the parsed value, not the text.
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

// Ties the page to its parent window: bounds, visibility, focus and lifetime. Here the whole table
// is declared up to get_CoreWebView2, because ICoreWebView2Controller2 continues behind it.
struct ICoreWebView2Controller : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    // Relative to the parent's client area. The browser does not follow the parent's size by
    // itself, so this has to be called after each resize.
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
    // Ends the control and its browser side; calls on its webview fail afterwards.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) = 0;
};

// Its methods follow the base's last entry: get_CoreWebView2 is entry 25, so these two are 26 and
// 27. It must be obtained with QueryInterface, since a cast from the base would read past the
// table of an older runtime.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
    virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) = 0;
    // Only alpha 0 and 255 are supported; a value in between is refused with an error.
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) = 0;
};

// Options the program hands to the browser when it creates the environment; the program
// implements this interface itself.
struct ICoreWebView2EnvironmentOptions : IUnknown {
    // Here the browser is the caller, so each method needs its real signature and the slot macro
    // is not used. A getter must return text allocated with CoTaskMemAlloc, as the browser frees
    // it.
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    // The lowest runtime version the program accepts; creation fails if the runtime found is
    // older.
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

#undef ZENTRIVO_SLOT

// The interface identifiers of the interfaces the program implements (its handlers and the
// environment options) or asks for. The browser asks our objects for them by these identifiers.
template <class Interface> inline constexpr IID interface_id{};
// Each specialization must match the published identifier exactly. One wrong digit still compiles,
// but QueryInterface then answers E_NOINTERFACE and the object cannot be used as that interface.
template <>
inline constexpr IID interface_id<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
template <>
inline constexpr IID interface_id<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
template <>
inline constexpr IID
    interface_id<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> = {
        0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
template <>
inline constexpr IID interface_id<ICoreWebView2WebMessageReceivedEventHandler> = {
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
template <>
inline constexpr IID interface_id<ICoreWebView2NavigationStartingEventHandler> = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
template <>
inline constexpr IID interface_id<ICoreWebView2NavigationCompletedEventHandler> = {
    0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
template <>
inline constexpr IID interface_id<ICoreWebView2NewWindowRequestedEventHandler> = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
template <>
inline constexpr IID interface_id<ICoreWebView2WebResourceRequestedEventHandler> = {
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
template <>
inline constexpr IID interface_id<ICoreWebView2EnvironmentOptions> = {
    0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
// The only identifier here that the program itself asks for, to reach the background colour; the
// others are asked of its own objects.
template <>
inline constexpr IID interface_id<ICoreWebView2Controller2> = {
    0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};

// Tells a specialized identifier from the zero default of the primary template, so that a type
// without a specialization can be caught at compile time. Data4 is not looked at: an identifier
// with its first three fields zero, such as that of IUnknown, counts as unknown.
constexpr bool is_known_interface_id(const IID& id) {
    return id.Data1 != 0 || id.Data2 != 0 || id.Data3 != 0;
}

// Has to stand after the specialization: used earlier, the template would be instantiated with its
// zero default, and the later specialization would be an error.
inline constexpr IID IID_ICoreWebView2Controller2 = interface_id<ICoreWebView2Controller2>;

// Exported by WebView2Loader.dll.
using CreateEnvironmentWithOptionsFunction = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_executable_folder, PCWSTR user_data_folder, IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// Exported by the runtime's own EmbeddedBrowserWebView.dll (what the loader calls). Its first
// argument is passed as true by every caller we know of.
enum RuntimeKind : int { RUNTIME_INSTALLED = 0, RUNTIME_FIXED_FOLDER = 1 };
using CreateEnvironmentInternalFunction =
    HRESULT(STDAPICALLTYPE*)(bool first, int runtime_kind, PCWSTR user_data_folder,
                             ICoreWebView2EnvironmentOptions* environment_options,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

} // namespace zentrivo::windows::webview2
