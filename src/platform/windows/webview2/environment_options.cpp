/*
 * A reference-counted COM object that holds browser start options. The put methods store their own
 * copies of text, and the get methods hand out fresh copies through copy_out, so no caller shares
 * memory with the object. create makes it with one reference, and the Release that drops the last
 * one deletes it.
 */
#include "platform/windows/webview2/environment_options.h"

#include <cstring>

namespace zentrivo::windows::webview2 {
namespace {

// A copy the caller frees with CoTaskMemFree; null for an unset property.
HRESULT copy_out(const std::optional<std::wstring>& text, LPWSTR* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = nullptr;
    if (!text) {
        return S_OK;
    }
    // Bytes, with room for the terminating zero: "en" takes 3 characters, 6 bytes with the
    // two-byte wchar_t of Windows.
    const std::size_t bytes = (text->size() + 1) * sizeof(wchar_t);
    *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*value == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(*value, text->c_str(), bytes);
    return S_OK;
}

// Null clears the option, while an empty string stays a set value. The test is needed because a
// wstring cannot be built from a null pointer.
std::optional<std::wstring> copy_in(LPCWSTR value) {
    return value == nullptr ? std::nullopt : std::optional<std::wstring>(value);
}

} // namespace

ComPtr<ICoreWebView2EnvironmentOptions> EnvironmentOptions::create(std::wstring target_version) {
    // The object's count already starts at 1 and this pointer takes over that reference; a further
    // AddRef here would leak it.
    ComPtr<ICoreWebView2EnvironmentOptions> options;
    *options.receive() = new EnvironmentOptions(std::move(target_version));
    return options;
}

HRESULT STDMETHODCALLTYPE EnvironmentOptions::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) ||
        IsEqualIID(iid, interface_id<ICoreWebView2EnvironmentOptions>)) {
        *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        // The caller receives its own reference and must release it.
        AddRef();
        return S_OK;
    }
    // Later versions of the options interface are not offered: their options keep the runtime's
    // defaults.
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE EnvironmentOptions::AddRef() {
    return ++references_;
}

ULONG STDMETHODCALLTYPE EnvironmentOptions::Release() {
    // The count is kept in a local because the member is gone after delete, and another thread may
    // change it before it could be read again.
    const ULONG remaining = --references_;
    if (remaining == 0) {
        delete this;
    }
    return remaining;
}

HRESULT STDMETHODCALLTYPE EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
    return copy_out(additional_arguments_, value);
}

HRESULT STDMETHODCALLTYPE EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
    additional_arguments_ = copy_in(value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EnvironmentOptions::get_Language(LPWSTR* value) {
    return copy_out(language_, value);
}

HRESULT STDMETHODCALLTYPE EnvironmentOptions::put_Language(LPCWSTR value) {
    language_ = copy_in(value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
    // Answers the version given to create until a put call replaces or clears it.
    return copy_out(target_version_, value);
}

HRESULT STDMETHODCALLTYPE EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
    target_version_ = copy_in(value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE
EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
    if (allow == nullptr) {
        return E_POINTER;
    }
    *allow = single_sign_on_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE
EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
    single_sign_on_ = allow;
    return S_OK;
}

} // namespace zentrivo::windows::webview2
