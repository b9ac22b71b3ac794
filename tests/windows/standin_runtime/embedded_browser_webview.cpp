// A stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, for the tests only. It offers
// the same export the program calls and implements the runtime's interfaces as the program declares
// them (platform/windows/webview2/webview2_api.h), with scripted behaviour: every call is recorded,
// completions are posted to the calling thread's message loop, and the events a page or the user
// would cause are raised when a test asks (standin_control.h).

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "environment_preconditions.h"
#include "platform/windows/webview2/webview2_api.h"
#include "platform/windows/win32_unique_handle.h"
#include "standin_control.h"

using namespace zentrivo::windows;
using namespace zentrivo::windows::webview2;

namespace {

// Hands the program environment, controller and web view objects and lets a test raise events on
// them. Creation starts at CreateWebViewEnvironmentWithOptionsInternal; the Environment makes a
// Controller, which owns a WebView, and these two share one View kept in `views`. The exported
// StandIn functions find the same View by its index and call the handlers stored in it.
// Completions and navigations travel as tasks posted to a message-only window, so the calling
// thread has to pump messages. DllMain sets this_module first, because the task window and the
// version lookup both need it.
HMODULE this_module = nullptr;

std::string utf8(std::wstring_view text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before it.
    if (text.empty()) {
        return {};
    }
    // The first call only measures and the second fills. The length is passed explicitly, so
    // neither counts a terminator: L"é" gives size 2 and a string of exactly two bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

// A null pointer becomes visible text in the record, so a test can tell a null argument from an
// empty one; building a wstring_view from null would be undefined.
std::string utf8(const wchar_t* text) {
    return text == nullptr ? std::string("(null)") : utf8(std::wstring_view(text));
}

// Guards record_text and, because note() holds it while it calls append_to_log_file, also keeps
// the lines of the log file in the order of the record. It is not recursive, so code that holds it
// must not call note().
std::mutex record_mutex;
std::string record_text;

// A test that runs the program in its own process reads the record from the file this variable
// names.
void append_to_log_file(const std::string& line) {
    wchar_t path[MAX_PATH] = L"";
    // A result of 0 covers the unset variable: the record then stays in memory only.
    if (GetEnvironmentVariableW(L"ZENTRIVO_STANDIN_LOG", path, MAX_PATH) == 0) {
        return;
    }
    // Append access puts each write at the end of whatever the file holds, and OPEN_ALWAYS creates
    // it for the first line. Opening and closing it per line leaves nothing buffered here if the
    // process ends abruptly, and the sharing flags let a test read it meanwhile.
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

void note(const std::string& line) {
    std::lock_guard lock(record_mutex);
    record_text += line;
    record_text += '\n';
    append_to_log_file(line + "\n");
}

// Makes the string a COM out parameter needs: allocated with CoTaskMemAlloc, and from then on the
// caller's to free with CoTaskMemFree. Gives null when the allocation fails.
LPWSTR co_copy(std::wstring_view text) {
    // One character more than the text, for the terminator that wstring_view::copy does not write:
    // L"GET" takes 4 characters, 8 bytes.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy != nullptr) {
        text.copy(copy, text.size());
        copy[text.size()] = L'\0';
    }
    return copy;
}

// Completions run on the thread that made the call, through its message loop, as the runtime's do.
constexpr UINT run_task_message = WM_APP + 0x57;
constexpr wchar_t task_window_class[] = L"ZentrivoStandInTasks";
// Each thread that posts adds its own window to the list, hence the lock. DllMain walks the list
// to destroy the windows when the DLL is unloaded.
std::mutex task_windows_mutex;
std::vector<HWND> task_windows;

LRESULT CALLBACK task_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == run_task_message) {
        // Takes back the ownership that post() sent through lparam, so the function object is
        // freed once it has run. The task may post further tasks while it runs.
        std::unique_ptr<std::function<void()>> task(
            reinterpret_cast<std::function<void()>*>(lparam));
        (*task)();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Creates the window on a thread's first call and returns the same one afterwards. It belongs to
// the thread that asked, and Windows delivers its messages there, which is what brings a
// completion back to the thread that made the call.
HWND task_window() {
    thread_local HWND window = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = task_procedure;
        window_class.hInstance = this_module;
        window_class.lpszClassName = task_window_class;
        // The result is not looked at: on a second thread the class already exists and registering
        // fails, yet the existing class serves that window just as well.
        RegisterClassW(&window_class);
        // A message-only window is invisible and is not found among the top-level windows, so it
        // does not disturb a test that looks at the program's windows.
        HWND created = CreateWindowExW(0, task_window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, this_module, nullptr);
        std::lock_guard lock(task_windows_mutex);
        task_windows.push_back(created);
        return created;
    }();
    return window;
}

// Runs the task later, when the calling thread next dispatches messages, and never inside the
// current call. Tasks posted from one thread run in the order they were posted, which the two-step
// navigations depend on.
void post(std::function<void()> task) {
    PostMessageW(task_window(), run_task_message, 0,
                 reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
}

// The runtime asks a handler for its own interface before it keeps it.
template <class Handler> ComPtr<Handler> keep_handler(Handler* handler, const char* method) {
    // A null handler gives an empty result without a line in the record; only a refused
    // QueryInterface is noted. Callers must check for empty, and most turn it into E_NOINTERFACE.
    if (handler == nullptr) {
        return {};
    }
    Handler* asked = nullptr;
    if (FAILED(handler->QueryInterface(interface_id<Handler>, reinterpret_cast<void**>(&asked))) ||
        asked == nullptr) {
        note(std::string("QueryInterfaceRefused ") + method);
        return {};
    }
    // QueryInterface has already added the reference that `asked` carries, so the pointer is taken
    // over as it is; another AddRef would leave the handler alive for good.
    ComPtr<Handler> kept;
    *kept.receive() = asked;
    return kept;
}

// Supplies IUnknown for the objects here. The count starts at 1 for the creator. QueryInterface
// knows IUnknown and whatever the class admits through answers(), which is nothing unless it is
// overridden.
template <class Interface> class Unknown : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IUnknown) || answers(iid)) {
            *object = static_cast<Interface*>(this);
            // The pointer handed out is a new reference that the caller has to release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because references_ no longer exists after `delete
        // this`.
        const ULONG remaining = --references_;
        if (remaining == 0) {
            delete this;
        }
        return remaining;
    }

protected:
    // Virtual so that the delete in Release runs the derived destructor; WebView relies on this to
    // clear the pointer its View holds.
    virtual ~Unknown() = default;
    virtual bool answers(REFIID) const { return false; }

private:
    std::atomic<ULONG> references_{1};
};

// Puts a new object into a ComPtr without a further AddRef, since the count already starts at 1.
// When that ComPtr goes, the object goes too unless somebody else has added a reference meanwhile.
template <class Object, class... Args> ComPtr<Object> make(Args&&... args) {
    ComPtr<Object> object;
    *object.receive() = new Object(std::forward<Args>(args)...);
    return object;
}

// While this is set, navigations stop after their request and their last step waits in
// held_navigations. Both are used without a lock, by StandInHoldNavigations and by the navigation
// tasks, so they belong to one thread.
bool navigations_held = false;
std::deque<std::function<void()>> held_navigations;

// What the program answered a request with. The body is not kept, only its length, and the fields
// are constant because the same response is read by navigate and by StandInRequest.
class Response final : public Unknown<ICoreWebView2WebResourceResponse> {
public:
    Response(int status, std::wstring headers, std::size_t length)
        : status(status), headers(std::move(headers)), length(length) {}
    const int status;
    const std::wstring headers;
    const std::size_t length;
};

// The state of one web view, held by shared_ptr from the controller, the WebView, the pending
// tasks and `views`. It therefore outlives the COM objects, and a late task or a test can still
// look at it.
struct View {
    int index = 0;
    HWND parent = nullptr;
    BOOL visible = TRUE;
    RECT bounds{};
    // Scripts are stored and counted but not run. The list only grows, so its size after an
    // addition serves as the new script's id.
    std::vector<std::wstring> scripts;
    std::wstring document; // the loaded document's address; empty while none
    // Address patterns as the program gave them; matches_filter reads a trailing * as a wildcard.
    std::vector<std::wstring> filters;
    // The handler lists keep a reference to each handler and call them in the order they were
    // added. Entries are not taken out again: the remove methods only record an unexpected call,
    // and Close leaves the lists alone.
    std::vector<ComPtr<ICoreWebView2WebMessageReceivedEventHandler>> on_message;
    std::vector<ComPtr<ICoreWebView2NavigationStartingEventHandler>> on_starting;
    std::vector<ComPtr<ICoreWebView2NavigationStartingEventHandler>> on_frame_starting;
    std::vector<ComPtr<ICoreWebView2NavigationCompletedEventHandler>> on_completed;
    std::vector<ComPtr<ICoreWebView2NewWindowRequestedEventHandler>> on_new_window;
    std::vector<ComPtr<ICoreWebView2WebResourceRequestedEventHandler>> on_resource;
    // Set by WebView's constructor and cleared by its destructor, so it is null before the
    // controller is made and after the last reference is gone. Code that raises events from
    // outside has to check it first.
    ICoreWebView2* webview = nullptr; // not owned
    // Set by Close. A navigation checks it at both of its steps and ends silently when it is set.
    bool closed = false;
};

// A view's index is its position here. Nothing is removed, so an index a test has seen keeps
// naming the same view while the DLL stays loaded.
std::vector<std::shared_ptr<View>> views;

std::string view_tag(const View& view) {
    return " view=" + std::to_string(view.index);
}

// One object is passed to every handler of an event, so a later handler sees, and can overwrite,
// what an earlier one put into cancel_. The navigation goes ahead unless the last value written is
// TRUE.
class NavigationStartingArgs final : public Unknown<ICoreWebView2NavigationStartingEventArgs> {
public:
    explicit NavigationStartingArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = co_copy(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        *value = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
        *value = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
        *cancel = cancel_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        cancel_ = cancel;
        return S_OK;
    }
    BOOL cancelled() const { return cancel_; }

private:
    std::wstring uri_;
    BOOL cancel_ = FALSE;
};

class NavigationCompletedArgs final : public Unknown<ICoreWebView2NavigationCompletedEventArgs> {
public:
    explicit NavigationCompletedArgs(BOOL success) : success_(success) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
        *success = success_;
        return S_OK;
    }

private:
    BOOL success_;
};

// Carries source and JSON text exactly as given; the JSON is not parsed or checked, so a test can
// send malformed messages too.
class WebMessageArgs final : public Unknown<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    WebMessageArgs(std::wstring source, std::wstring json)
        : source_(std::move(source)), json_(std::move(json)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
        *source = co_copy(source_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
        *json = co_copy(json_);
        return S_OK;
    }

private:
    std::wstring source_;
    std::wstring json_;
};

// Lets a test see how the program deals with a new window. Giving a window is only recorded, and
// get_NewWindow still returns null afterwards; the answer that counts is handled_, FALSE unless a
// handler sets it.
class NewWindowArgs final : public Unknown<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = co_copy(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
        note(std::string("NewWindowRequestedEventArgs.put_NewWindow ") +
             (window == nullptr ? "null" : "view"));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override {
        *window = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        handled_ = handled;
        return S_OK;
    }
    BOOL handled() const { return handled_; }

private:
    std::wstring uri_;
    BOOL handled_ = FALSE;
};

class Request final : public Unknown<ICoreWebView2WebResourceRequest> {
public:
    explicit Request(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = co_copy(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override {
        uri_ = uri;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
        *method = co_copy(L"GET");
        return S_OK;
    }

private:
    std::wstring uri_;
};

// Carries one request to the handlers and their answer back. The response stays null until a
// handler puts one, and a later put replaces an earlier one.
class ResourceArgs final : public Unknown<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    explicit ResourceArgs(std::wstring uri) { *request_.receive() = new Request(std::move(uri)); }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        // The caller releases the pointer it gets, so it needs a reference of its own beside the
        // one request_ keeps.
        request_->AddRef();
        *request = request_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        if (response_) {
            response_->AddRef();
        }
        *response = response_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        // Takes a reference of its own, because the handler is free to release the response as
        // soon as this call returns.
        response_ = ComPtr<ICoreWebView2WebResourceResponse>::add_ref(response);
        return S_OK;
    }
    // Only responses this runtime made can be given.
    const Response* response() const { return static_cast<const Response*>(response_.get()); }

private:
    ComPtr<ICoreWebView2WebResourceRequest> request_;
    ComPtr<ICoreWebView2WebResourceResponse> response_;
};

// A filter ending in * matches by prefix, any other by equality: "abc*" matches "abcd", while
// "abc" matches only "abc". A lone * leaves an empty prefix and matches everything; a * elsewhere
// is an ordinary character. With no filters, nothing matches.
bool matches_filter(const View& view, std::wstring_view uri) {
    for (const std::wstring& filter : view.filters) {
        const bool wildcard = !filter.empty() && filter.back() == L'*';
        const std::wstring_view prefix =
            wildcard ? std::wstring_view(filter).substr(0, filter.size() - 1) : filter;
        if (wildcard ? uri.substr(0, prefix.size()) == prefix : uri == prefix) {
            return true;
        }
    }
    return false;
}

// The program's handler answers the request; nullptr when nothing answered it.
ComPtr<ResourceArgs> request_resource(View& view, const std::wstring& uri) {
    auto args = make<ResourceArgs>(uri);
    // Handlers are not called for an address outside the filters. The args still come back, with
    // no response in them, so callers need only one check.
    if (!matches_filter(view, uri)) {
        note("WebResourceRequested" + view_tag(view) + " uri=" + utf8(uri) + " unfiltered");
        return args;
    }
    // Counted by index with the size read anew each time, because a handler may add another
    // handler while it runs; growth of the vector would invalidate an iterator. The other event
    // loops do the same.
    for (std::size_t i = 0; i < view.on_resource.size(); ++i) {
        view.on_resource[i]->Invoke(view.webview, args.get());
    }
    // A plain pointer into args, which own the response; it is good only as long as they are kept.
    const Response* response = args->response();
    note("WebResourceRequested" + view_tag(view) + " uri=" + utf8(uri) +
         " status=" + (response ? std::to_string(response->status) : std::string("none")));
    return args;
}

BOOL raise_navigation_starting(View& view, const std::wstring& uri, bool frame) {
    auto args = make<NavigationStartingArgs>(uri);
    auto& handlers = frame ? view.on_frame_starting : view.on_starting;
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        handlers[i]->Invoke(view.webview, args.get());
    }
    // Written after the handlers have run, since only then is the answer known. Lines the handlers
    // cause therefore come before this one.
    note(std::string(frame ? "FrameNavigationStarting" : "NavigationStarting") + view_tag(view) +
         " uri=" + utf8(uri) + " cancelled=" + (args->cancelled() ? "1" : "0"));
    return args->cancelled();
}

void raise_navigation_completed(View& view, BOOL success) {
    // Written before the handlers run, so whatever they cause appears after it in the record, the
    // opposite of the starting event.
    note("NavigationCompleted" + view_tag(view) + " success=" + (success ? "1" : "0"));
    auto args = make<NavigationCompletedArgs>(success);
    for (std::size_t i = 0; i < view.on_completed.size(); ++i) {
        view.on_completed[i]->Invoke(view.webview, args.get());
    }
}

// A test that runs the whole program has each loaded document post the message this variable
// holds, as the page's own script would.
void play_page_call(View& view) {
    wchar_t json[1024] = L"";
    // Does nothing when the variable is unset or empty, or when the completed handlers have just
    // released the last reference to the web view.
    if (GetEnvironmentVariableW(L"ZENTRIVO_STANDIN_PAGE_CALL", json, 1024) == 0 ||
        view.webview == nullptr) {
        return;
    }
    auto args = make<WebMessageArgs>(view.document, json);
    note("WebMessageReceived" + view_tag(view) + " source=" + utf8(view.document));
    for (std::size_t i = 0; i < view.on_message.size(); ++i) {
        view.on_message[i]->Invoke(view.webview, args.get());
    }
}

// A top-level navigation the way the runtime goes through it: starting (cancellable), the
// document's request, the new document created with the scripts added so far, completed.
void navigate(const std::shared_ptr<View>& view, std::wstring uri, bool started = false) {
    // The first of two tasks. The lambda holds its own copy of the address and a share of the
    // view, so both last until it runs, even if the controller is gone by then.
    post([view, uri, started] {
        if (view->closed) {
            return;
        }
        // `started` is true when StandInNavigate has already raised the event; the test is
        // short-circuited so that handlers do not see it twice. A cancelled navigation ends with
        // success=0 and leaves the old document in place.
        if (!started && raise_navigation_starting(*view, uri, false)) {
            raise_navigation_completed(*view, FALSE);
            return;
        }
        // The old document is gone from here on, so a message posted before the new one is created
        // is recorded as dropped. If loading fails, the view stays without a document.
        view->document.clear();
        ComPtr<ResourceArgs> args = request_resource(*view, uri);
        const Response* response = args->response();
        // Exactly 200 counts as loaded. No answer, or a status such as 404, still goes through the
        // rest but completes with success=0.
        const bool loaded = response != nullptr && response->status == 200;
        // Captures the outcome rather than the response, which is released with args when this
        // task ends.
        auto finish = [view, uri, loaded] {
            // Checked again because the program may close the view while this step waits in the
            // message queue or in held_navigations.
            if (view->closed) {
                return;
            }
            // Counts the scripts containing the marker, once per script however often it occurs:
            // two scripts, one of them with it, give "scripts=2 bridges=1". Counting happens this
            // late so that scripts added since the navigation began are included.
            std::size_t bridges = 0;
            for (const std::wstring& script : view->scripts) {
                bridges += script.find(L"__ZENTRIVO_HOST__") != std::wstring::npos ? 1 : 0;
            }
            // Set before the completed event, so a message the program posts from its completed
            // handler already finds a document.
            if (loaded) {
                view->document = uri;
            }
            note("DocumentCreated" + view_tag(*view) + " uri=" + utf8(uri) + " scripts=" +
                 std::to_string(view->scripts.size()) + " bridges=" + std::to_string(bridges));
            raise_navigation_completed(*view, loaded ? TRUE : FALSE);
            // The page's message comes after the completed handlers have run, and only for a
            // document that loaded.
            if (loaded) {
                play_page_call(*view);
            }
        };
        // Asked only now, so a held navigation has already raised its starting event and made its
        // request; just the document's creation and completion wait.
        if (navigations_held) {
            held_navigations.push_back(finish);
        } else {
            post(finish);
        }
    });
}

// Remembers the switches the program sets. Reading one leaves no line in the record; writing one
// does, with the view's number and the value.
class Settings final : public Unknown<ICoreWebView2Settings> {
public:
    explicit Settings(int view) : tag_(" view=" + std::to_string(view)) {}
// Makes the getter and setter for one BOOL setting around a member of the same name plus an
// underscore: IsZoomControlEnabled gives get_IsZoomControlEnabled and put_IsZoomControlEnabled
// over IsZoomControlEnabled_. The order of the uses is free, since overriding methods keep the
// slots of the interface.
#define STANDIN_SETTING(name)                                                                      \
    HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override {                                   \
        *value = name##_;                                                                          \
        return S_OK;                                                                               \
    }                                                                                              \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override {                                    \
        name##_ = value;                                                                           \
        note("Settings.put_" #name + tag_ + " value=" + (value ? "1" : "0"));                      \
        return S_OK;                                                                               \
    }
    STANDIN_SETTING(IsScriptEnabled)
    STANDIN_SETTING(IsWebMessageEnabled)
    STANDIN_SETTING(AreDefaultScriptDialogsEnabled)
    STANDIN_SETTING(IsStatusBarEnabled)
    STANDIN_SETTING(AreDevToolsEnabled)
    STANDIN_SETTING(AreDefaultContextMenusEnabled)
    STANDIN_SETTING(AreHostObjectsAllowed)
    STANDIN_SETTING(IsZoomControlEnabled)
#undef STANDIN_SETTING

private:
    std::string tag_;
    // Every setting starts as TRUE, so one that is off was switched off by the program.
    BOOL IsScriptEnabled_ = TRUE;
    BOOL IsWebMessageEnabled_ = TRUE;
    BOOL AreDefaultScriptDialogsEnabled_ = TRUE;
    BOOL IsStatusBarEnabled_ = TRUE;
    BOOL AreDevToolsEnabled_ = TRUE;
    BOOL AreDefaultContextMenusEnabled_ = TRUE;
    BOOL AreHostObjectsAllowed_ = TRUE;
    BOOL IsZoomControlEnabled_ = TRUE;
};

// A method the program declares but never calls: calling it is a finding.
#define STANDIN_UNUSED(name)                                                                       \
    HRESULT STDMETHODCALLTYPE name(void*, void*) override {                                        \
        note("Unexpected " #name);                                                                 \
        return E_NOTIMPL;                                                                          \
    }

// Shared by the event registrations. A null or refusing handler gives E_NOINTERFACE and is neither
// stored nor recorded as added.
template <class Handler>
HRESULT add_handler(std::vector<ComPtr<Handler>>& list, Handler* handler,
                    EventRegistrationToken* token, const char* method, const View& view) {
    ComPtr<Handler> kept = keep_handler(handler, method);
    if (!kept) {
        return E_NOINTERFACE;
    }
    list.push_back(std::move(kept));
    if (token != nullptr) {
        // The size after the addition, so the first handler of an event gets 1 and the next 2.
        // Tokens are unique only within one event's list.
        token->value = static_cast<std::int64_t>(list.size());
    }
    note(std::string(method) + view_tag(view));
    return S_OK;
}

// The page side of a view. It stores what the program registers in the shared View, where the
// navigation tasks and the test functions pick it up.
class WebView final : public Unknown<ICoreWebView2> {
public:
    explicit WebView(std::shared_ptr<View> view) : view_(std::move(view)) { view_->webview = this; }
    // Clears the pointer so that tasks still pending and later calls from a test find null instead
    // of a destroyed object.
    ~WebView() override { view_->webview = nullptr; }

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        // Made on first use and kept, so later calls return the same object with the values set
        // before.
        if (!settings_) {
            *settings_.receive() = new Settings(view_->index);
        }
        settings_->AddRef();
        *settings = settings_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
        *uri = co_copy(view_->document);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        note("Navigate" + view_tag(*view_) + " uri=" + utf8(uri));
        // Only posts the work, so Navigate returns before any handler is called.
        navigate(view_, uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override {
        note("Unexpected NavigateToString");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventRegistrationToken* token) override {
        return add_handler(view_->on_starting, h, token, "add_NavigationStarting", *view_);
    }
    STANDIN_UNUSED(remove_NavigationStarting)
    STANDIN_UNUSED(add_ContentLoading)
    STANDIN_UNUSED(remove_ContentLoading)
    STANDIN_UNUSED(add_SourceChanged)
    STANDIN_UNUSED(remove_SourceChanged)
    STANDIN_UNUSED(add_HistoryChanged)
    STANDIN_UNUSED(remove_HistoryChanged)
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* h, EventRegistrationToken* token) override {
        return add_handler(view_->on_completed, h, token, "add_NavigationCompleted", *view_);
    }
    STANDIN_UNUSED(remove_NavigationCompleted)
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* h, EventRegistrationToken* token) override {
        return add_handler(view_->on_frame_starting, h, token, "add_FrameNavigationStarting",
                           *view_);
    }
    STANDIN_UNUSED(remove_FrameNavigationStarting)
    STANDIN_UNUSED(add_FrameNavigationCompleted)
    STANDIN_UNUSED(remove_FrameNavigationCompleted)
    STANDIN_UNUSED(add_ScriptDialogOpening)
    STANDIN_UNUSED(remove_ScriptDialogOpening)
    STANDIN_UNUSED(add_PermissionRequested)
    STANDIN_UNUSED(remove_PermissionRequested)
    STANDIN_UNUSED(add_ProcessFailed)
    STANDIN_UNUSED(remove_ProcessFailed)
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
        // Stored before the completion handler is looked at, so the script counts even when that
        // handler is refused. A null script is stored as an empty one and counts as well.
        view_->scripts.emplace_back(script == nullptr ? L"" : script);
        const bool bridge = script != nullptr && wcsstr(script, L"__ZENTRIVO_HOST__") != nullptr;
        note("AddScriptToExecuteOnDocumentCreated" + view_tag(*view_) +
             " bridge=" + (bridge ? "1" : "0"));
        // The handler is optional here: with null the script is added and no completion is posted.
        // Creating an environment or a controller, by contrast, fails without one.
        if (done != nullptr) {
            ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> kept =
                keep_handler(done, "AddScriptToExecuteOnDocumentCreated");
            if (!kept) {
                return E_NOINTERFACE;
            }
            const std::wstring id = std::to_wstring(view_->scripts.size());
            // std::function needs a callable it can copy, and the shared_ptr makes the lambda
            // copyable whatever the ComPtr itself allows. The id is captured as a string so that
            // c_str() is still good when the task runs.
            post([kept = std::make_shared<decltype(kept)>(std::move(kept)), id] {
                (*kept)->Invoke(S_OK, id.c_str());
            });
        }
        return S_OK;
    }
    STANDIN_UNUSED(RemoveScriptToExecuteOnDocumentCreated)
    STANDIN_UNUSED(ExecuteScript)
    STANDIN_UNUSED(CapturePreview)
    HRESULT STDMETHODCALLTYPE Reload() override {
        note("Reload" + view_tag(*view_));
        // With no document loaded the call is recorded but starts nothing. The address goes to
        // navigate by value, which matters because the task clears the view's document before it
        // makes the request.
        if (!view_->document.empty()) {
            navigate(view_, view_->document);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
        // The runtime drops a message that no document is there to take.
        note(std::string(view_->document.empty() ? "PostWebMessageAsJson dropped"
                                                 : "PostWebMessageAsJson") +
             view_tag(*view_) + " json=" + utf8(json));
        // The result is the same whether the message was dropped or not, so only the record tells
        // the two apart.
        return S_OK;
    }
    STANDIN_UNUSED(PostWebMessageAsString)
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                     EventRegistrationToken* token) override {
        return add_handler(view_->on_message, h, token, "add_WebMessageReceived", *view_);
    }
    STANDIN_UNUSED(remove_WebMessageReceived)
    STANDIN_UNUSED(CallDevToolsProtocolMethod)
    STANDIN_UNUSED(get_BrowserProcessId)
    STANDIN_UNUSED(get_CanGoBack)
    STANDIN_UNUSED(get_CanGoForward)
    STANDIN_UNUSED(GoBack)
    STANDIN_UNUSED(GoForward)
    STANDIN_UNUSED(GetDevToolsProtocolEventReceiver)
    STANDIN_UNUSED(Stop)
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventRegistrationToken* token) override {
        return add_handler(view_->on_new_window, h, token, "add_NewWindowRequested", *view_);
    }
    STANDIN_UNUSED(remove_NewWindowRequested)
    STANDIN_UNUSED(add_DocumentTitleChanged)
    STANDIN_UNUSED(remove_DocumentTitleChanged)
    STANDIN_UNUSED(get_DocumentTitle)
    STANDIN_UNUSED(AddHostObjectToScript)
    STANDIN_UNUSED(RemoveHostObjectFromScript)
    STANDIN_UNUSED(OpenDevToolsWindow)
    STANDIN_UNUSED(add_ContainsFullScreenElementChanged)
    STANDIN_UNUSED(remove_ContainsFullScreenElementChanged)
    STANDIN_UNUSED(get_ContainsFullScreenElement)
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override {
        return add_handler(view_->on_resource, h, token, "add_WebResourceRequested", *view_);
    }
    STANDIN_UNUSED(remove_WebResourceRequested)
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                            WebResourceContext context) override {
        view_->filters.emplace_back(uri == nullptr ? L"" : uri);
        // The context is recorded for the test to check; matches_filter does not take it into
        // account.
        note("AddWebResourceRequestedFilter" + view_tag(*view_) + " uri=" + utf8(uri) +
             " context=" + std::to_string(static_cast<int>(context)));
        return S_OK;
    }

private:
    std::shared_ptr<View> view_;
    ComPtr<ICoreWebView2Settings> settings_;
};

// The window side of a view. It owns the WebView and keeps visibility and bounds as plain values;
// no real window is moved or shown.
class Controller final : public Unknown<ICoreWebView2Controller2> {
public:
    // view_ must stay declared before webview_: members are initialised in that order, and the
    // WebView is made from view_, since the parameter has been moved from by then.
    explicit Controller(std::shared_ptr<View> view)
        : view_(std::move(view)), webview_(make<WebView>(view_)) {}

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
        *visible = view_->visible;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        view_->visible = visible;
        note("put_IsVisible" + view_tag(*view_) + " value=" + (visible ? "1" : "0"));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
        *bounds = view_->bounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        view_->bounds = bounds;
        note("put_Bounds" + view_tag(*view_) + " " + std::to_string(bounds.left) + "," +
             std::to_string(bounds.top) + "," + std::to_string(bounds.right) + "," +
             std::to_string(bounds.bottom));
        return S_OK;
    }
    STANDIN_UNUSED(get_ZoomFactor)
    STANDIN_UNUSED(put_ZoomFactor)
    STANDIN_UNUSED(add_ZoomFactorChanged)
    STANDIN_UNUSED(remove_ZoomFactorChanged)
    STANDIN_UNUSED(SetBoundsAndZoomFactor)
    STANDIN_UNUSED(MoveFocus)
    STANDIN_UNUSED(add_MoveFocusRequested)
    STANDIN_UNUSED(remove_MoveFocusRequested)
    STANDIN_UNUSED(add_GotFocus)
    STANDIN_UNUSED(remove_GotFocus)
    STANDIN_UNUSED(add_LostFocus)
    STANDIN_UNUSED(remove_LostFocus)
    STANDIN_UNUSED(add_AcceleratorKeyPressed)
    STANDIN_UNUSED(remove_AcceleratorKeyPressed)
    STANDIN_UNUSED(get_ParentWindow)
    STANDIN_UNUSED(put_ParentWindow)
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        note("NotifyParentWindowPositionChanged" + view_tag(*view_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        // Only marks the view. The WebView lives on while references to it remain, but
        // get_CoreWebView2 fails from now on and pending navigations stop at their next check.
        view_->closed = true;
        note("Close" + view_tag(*view_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
        if (view_->closed) {
            *webview = nullptr;
            return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        }
        webview_->AddRef();
        *webview = webview_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) override {
        *color = background_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) override {
        background_ = color;
        note("put_DefaultBackgroundColor" + view_tag(*view_) + " argb=" + std::to_string(color.a) +
             "," + std::to_string(color.r) + "," + std::to_string(color.g) + "," +
             std::to_string(color.b));
        return S_OK;
    }

protected:
    bool answers(REFIID iid) const override {
        // The one interface admitted besides IUnknown; the program reaches it by asking the
        // controller it was given. A query for any other interface gets E_NOINTERFACE.
        return IsEqualIID(iid, interface_id<ICoreWebView2Controller2>);
    }

private:
    std::shared_ptr<View> view_;
    ComPtr<WebView> webview_;
    Color background_{255, 255, 255, 255};
};

#undef STANDIN_UNUSED

// Reads from the stream's current position to its end and returns the number of bytes, which are
// then forgotten. A stream of 10000 bytes is read as 4096, 4096 and 1808. A failing read ends the
// count with what was read so far.
std::size_t read_all(IStream* stream) {
    if (stream == nullptr) {
        return 0;
    }
    std::size_t total = 0;
    char buffer[4096];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0) {
        total += read;
    }
    return total;
}

// Makes controllers and responses. It keeps no state of its own; the views it creates go into the
// shared list.
class Environment final : public Unknown<ICoreWebView2Environment> {
public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> kept =
            keep_handler(handler, "CreateCoreWebView2Controller");
        // Checked before the view is made, so a refused call does not use up an index.
        if (!kept) {
            return E_NOINTERFACE;
        }
        auto view = std::make_shared<View>();
        // The size before the push is the position the view is about to take, which keeps index
        // and position equal.
        view->index = static_cast<int>(views.size());
        view->parent = parent;
        views.push_back(view);
        // The parent window is recorded by its title, at most 255 characters, which a test can
        // predict where a handle value would differ on each run.
        wchar_t title[256] = L"";
        GetWindowTextW(parent, title, 256);
        note("CreateCoreWebView2Controller" + view_tag(*view) + " parent=" + utf8(title));
        post([kept = std::make_shared<decltype(kept)>(std::move(kept)), view] {
            // This reference ends with the task, so the handler must add its own to keep the
            // controller. If it does not, the WebView goes with it and only the View remains.
            ComPtr<Controller> controller = make<Controller>(view);
            (*kept)->Invoke(S_OK, controller.get());
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) override {
        // The content is read to its end within this call. The new response starts with a count of
        // 1, and that reference is the caller's.
        const std::size_t length = read_all(content);
        note("CreateWebResourceResponse status=" + std::to_string(status) +
             " reason=" + utf8(reason) + " length=" + std::to_string(length));
        *response = new Response(status, headers == nullptr ? L"" : headers, length);
        return S_OK;
    }
};

std::shared_ptr<View> view_at(int index) {
    // An index out of range gives null instead of failing, so the exported functions can answer it
    // with a result of their own.
    if (index < 0 || static_cast<std::size_t>(index) >= views.size()) {
        return nullptr;
    }
    return views[static_cast<std::size_t>(index)];
}

// The runtime's own version: the name of its folder (installed runtimes live in a folder named
// after their version), else the version resource of this DLL (a fixed-version folder).
std::wstring runtime_version() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(this_module, path, MAX_PATH);
    // <runtime folder>\EBWebView\x64\EmbeddedBrowserWebView.dll
    std::wstring folder(path);
    // Cuts the DLL's name, then x64, then EBWebView, which leaves the runtime folder. The path
    // must hold at least three backslashes, because rfind would otherwise give npos and resize
    // would throw.
    for (int level = 0; level < 3; ++level) {
        folder.resize(folder.rfind(L'\\'));
    }
    const std::wstring name = folder.substr(folder.rfind(L'\\') + 1);
    unsigned long parts[4]{};
    wchar_t rest = 0;
    // The extra %lc catches anything after the fourth number: "120.0.2210.91" converts 4 items and
    // is taken as a version, while "120.0.2210.91x" converts 5 and "fixed" none, so both fall
    // through to the fixed value.
    if (swscanf(name.c_str(), L"%lu.%lu.%lu.%lu%lc", &parts[0], &parts[1], &parts[2], &parts[3],
                &rest) == 4) {
        return name;
    }
    return L"120.0.2210.91"; // standin_version.rc
}

// Starts that fail after they began, as when the runtime is updated while it starts: the next
// `failing_starts` creations (ZENTRIVO_STANDIN_FAILED_STARTS when the stand-in is loaded) are
// accepted and then complete with `failing_result`.
int failing_starts = 0;
constexpr HRESULT failing_result = E_FAIL;

} // namespace

// Records the call, then refuses it, fails it later or completes it, in that order of checks. A
// refusal is returned at once and the handler is not called; a scripted failure returns S_OK and
// reaches the handler as a posted completion without an environment.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool first, int runtime_kind, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    wchar_t module_path[MAX_PATH] = L"";
    // The full path shows a test which of several installed copies the program loaded.
    GetModuleFileNameW(this_module, module_path, MAX_PATH);
    // Stays as it is when there are no options or the version cannot be read; a version that was
    // read as null is recorded as "(null)".
    std::string target = "(no options)";
    if (options != nullptr) {
        LPWSTR version = nullptr;
        if (SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&version))) {
            target = utf8(version);
        }
        // The version string belongs to the caller once returned; freeing null is allowed, so no
        // check is needed.
        CoTaskMemFree(version);
    }
    // Written before any check, so a refused call leaves this line too.
    note("CreateWebViewEnvironmentWithOptionsInternal first=" + std::string(first ? "1" : "0") +
         " kind=" + std::to_string(runtime_kind) + " data=" + utf8(user_data_folder) +
         " target=" + target + " module=" + utf8(module_path));
    if (const auto refusal =
            standin::broken_precondition({user_data_folder, options, runtime_version()})) {
        note("PreconditionBroken " + refusal->reason +
             " result=" + std::to_string(static_cast<unsigned long>(refusal->result)));
        // Returned before failing_starts is touched, so a refused call does not use up one of the
        // scripted failures.
        return refusal->result;
    }
    ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> kept =
        keep_handler(handler, "CreateWebViewEnvironmentWithOptionsInternal");
    if (!kept) {
        return E_NOINTERFACE;
    }
    if (failing_starts > 0) {
        --failing_starts;
        // The cast records the result as an unsigned number: E_FAIL, 0x80004005, appears as
        // 2147500037 instead of a negative value.
        note("EnvironmentFailed result=" +
             std::to_string(static_cast<unsigned long>(failing_result)));
        post([kept = std::make_shared<decltype(kept)>(std::move(kept)), result = failing_result] {
            (*kept)->Invoke(result, nullptr);
        });
        return S_OK;
    }
    post([kept = std::make_shared<decltype(kept)>(std::move(kept))] {
        // Released when the task ends, so the handler has to add a reference to keep the
        // environment.
        ComPtr<Environment> environment = make<Environment>();
        (*kept)->Invoke(S_OK, environment.get());
    });
    return S_OK;
}

// Returns the size needed, terminator included, whether or not it copied, so a caller can ask with
// a null buffer first. A record of 10 characters needs a capacity of 11; a smaller buffer is left
// untouched. An empty record returns 1.
extern "C" __declspec(dllexport) size_t StandInRecord(char* buffer, size_t capacity) {
    std::lock_guard lock(record_mutex);
    if (buffer != nullptr && capacity > record_text.size()) {
        record_text.copy(buffer, record_text.size());
        buffer[record_text.size()] = '\0';
    }
    return record_text.size() + 1;
}

// Empties only the record in memory. The log file, the views and any held navigations stay as they
// are.
extern "C" __declspec(dllexport) void StandInClear() {
    std::lock_guard lock(record_mutex);
    record_text.clear();
}

extern "C" __declspec(dllexport) void StandInHoldNavigations(BOOL hold) {
    // Setting the flag affects navigations whose request has not been made yet; a last step
    // already in the message queue still runs.
    navigations_held = hold != FALSE;
    if (!navigations_held) {
        while (!held_navigations.empty()) {
            // Released in the order they were held, and through the message queue of the thread
            // calling this, so the test has to call from the thread that owns the views and then
            // pump messages.
            post(std::move(held_navigations.front()));
            held_navigations.pop_front();
        }
    }
}

extern "C" __declspec(dllexport) HRESULT
    StandInWebMessage(int index, const wchar_t* source, const wchar_t* json) {
    const std::shared_ptr<View> view = view_at(index);
    // Fails for an unknown index as well as for a view whose WebView is not made yet or already
    // gone.
    if (!view || view->webview == nullptr) {
        return E_INVALIDARG;
    }
    // The source is the test's choice and need not match the loaded document, so a message from
    // another address can be tried. The handlers run inside this call, not as a posted task.
    auto args = make<WebMessageArgs>(source, json);
    note("WebMessageReceived" + view_tag(*view) + " source=" + utf8(source));
    for (std::size_t i = 0; i < view->on_message.size(); ++i) {
        view->on_message[i]->Invoke(view->webview, args.get());
    }
    return S_OK;
}

extern "C" __declspec(dllexport) BOOL StandInNavigate(int index, const wchar_t* uri, BOOL frame) {
    const std::shared_ptr<View> view = view_at(index);
    if (!view || view->webview == nullptr) {
        return FALSE;
    }
    // Raised directly rather than posted, so the handlers' answer can be returned. A frame
    // navigation ends here: it asks for permission but loads nothing. FALSE is also what a missing
    // view gives.
    const BOOL cancelled = raise_navigation_starting(*view, uri, frame != FALSE);
    if (!cancelled && !frame) {
        // Accepted: the runtime loads it like a navigation the program asked for.
        navigate(view, uri, true);
    }
    return cancelled;
}

// Returns whether a handler marked the request as handled. No window is opened either way, and a
// missing view also gives FALSE.
extern "C" __declspec(dllexport) BOOL StandInNewWindow(int index, const wchar_t* uri) {
    const std::shared_ptr<View> view = view_at(index);
    if (!view || view->webview == nullptr) {
        return FALSE;
    }
    auto args = make<NewWindowArgs>(uri);
    for (std::size_t i = 0; i < view->on_new_window.size(); ++i) {
        view->on_new_window[i]->Invoke(view->webview, args.get());
    }
    note("NewWindowRequested" + view_tag(*view) + " uri=" + utf8(uri) +
         " handled=" + (args->handled() ? "1" : "0"));
    return args->handled();
}

// Asks the program for a resource outside any navigation and returns the status of its answer. The
// result is 0 when the view is missing, the address is outside the filters or no handler answered,
// and the output parameters are then left unwritten.
extern "C" __declspec(dllexport) int StandInRequest(int index, const wchar_t* uri, wchar_t* headers,
                                                    size_t headers_capacity,
                                                    size_t* content_length) {
    const std::shared_ptr<View> view = view_at(index);
    if (!view || view->webview == nullptr) {
        return 0;
    }
    // Has to live until the end of the function, because the response read below belongs to it.
    ComPtr<ResourceArgs> args = request_resource(*view, uri);
    const Response* response = args->response();
    if (response == nullptr) {
        return 0;
    }
    // The headers are copied only if they fit with their terminator; a buffer that is too small is
    // left as it was, without a partial copy.
    if (headers != nullptr && headers_capacity > response->headers.size()) {
        response->headers.copy(headers, response->headers.size());
        headers[response->headers.size()] = L'\0';
    }
    if (content_length != nullptr) {
        *content_length = response->length;
    }
    return response->status;
}

extern "C" __declspec(dllexport) HRESULT StandInViewState(int index, BOOL* visible, RECT* bounds) {
    const std::shared_ptr<View> view = view_at(index);
    // Does not ask for a WebView, so the last visibility and bounds can still be read after the
    // controller is gone.
    if (!view) {
        return E_INVALIDARG;
    }
    *visible = view->visible;
    *bounds = view->bounds;
    return S_OK;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Stored before any export can be called; GetModuleFileNameW with a null module would name
        // the program's own file instead of this DLL.
        this_module = instance;
        wchar_t count[16] = L"";
        // Read once, on loading, so a test has to set the variable before the program loads the
        // runtime. Text that is not a number gives 0, meaning no failures.
        if (GetEnvironmentVariableW(L"ZENTRIVO_STANDIN_FAILED_STARTS", count, 16) != 0) {
            failing_starts = _wtoi(count);
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        // A null `reserved` means FreeLibrary unloaded the runtime while the process went on (a
        // program must keep it loaded to the end, but a test's runtime ends with the test); the
        // process's own end gives a pointer and needs no cleaning up.
        if (reserved != nullptr) {
            note("Unloaded at process end");
            return TRUE;
        }
        note("Unloaded before the process ended");
        // No posted completion may reach this module's code once it is gone.
        std::lock_guard lock(task_windows_mutex);
        // DestroyWindow works only on the calling thread's own windows, so the thread that used
        // the runtime should be the one to unload it. Messages still queued for a destroyed window
        // are not dispatched.
        for (HWND window : task_windows) {
            DestroyWindow(window);
        }
        task_windows.clear();
        // Comes after the windows, because a class cannot be unregistered while one of its windows
        // exists. Windows does not do this for a DLL on unloading, and a class left behind would
        // still point to task_procedure in unloaded code.
        UnregisterClassW(task_window_class, instance);
    }
    return TRUE;
}
