#pragma once

#include <objbase.h>

namespace zentrivo::windows {

// Joins the calling thread to a single-threaded COM apartment for the object's lifetime. A thread
// that already belongs to an apartment of another kind keeps it, and COM still works there.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

} // namespace zentrivo::windows
