#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "platform/windows/webview2/webview2_api.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows::webview2 {

// A COM object implementing one WebView2 handler interface (a single Invoke method) with a C++
// function. WebView2 holds a reference for as long as it may call the handler, and may ask the
// object for its interface by identifier before it calls it.
template <class Interface, class... Args> class Callback final : public Interface {
    static_assert(is_known_interface_id(interface_id<Interface>),
                  "a handler interface needs its identifier in webview2_api.h");

public:
    explicit Callback(std::function<HRESULT(Args...)> function) : function_(std::move(function)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, interface_id<Interface>)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG remaining = --references_;
        if (remaining == 0) {
            delete this;
        }
        return remaining;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        // An exception must not cross the COM boundary into the browser.
        try {
            return function_(args...);
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    ~Callback() = default;
    std::atomic<ULONG> references_{1};
    std::function<HRESULT(Args...)> function_;
};

// A handler object owned by the returned pointer (one reference).
template <class Interface, class... Args, class Function>
ComPtr<Interface> make_callback(Function function) {
    ComPtr<Interface> handler;
    *handler.receive() = new Callback<Interface, Args...>(std::move(function));
    return handler;
}

} // namespace zentrivo::windows::webview2
