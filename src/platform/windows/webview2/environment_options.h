#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/windows/webview2/webview2_api.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows::webview2 {

// The options object handed to the runtime when the program starts it without the loader. The
// runtime compares TargetCompatibleBrowserVersion with its own version and refuses to start for
// a newer one, so the object answers the version of the runtime that was found. Properties never
// set answer no text, as the runtime expects of an option left at its default.
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions {
public:
    static ComPtr<ICoreWebView2EnvironmentOptions> create(std::wstring target_version);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;

private:
    explicit EnvironmentOptions(std::wstring target_version)
        : target_version_(std::move(target_version)) {}
    ~EnvironmentOptions() = default;

    std::atomic<ULONG> references_{1};
    std::optional<std::wstring> additional_arguments_;
    std::optional<std::wstring> language_;
    std::optional<std::wstring> target_version_;
    BOOL single_sign_on_ = FALSE;
};

} // namespace zentrivo::windows::webview2
