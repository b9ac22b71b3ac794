/*
 * Move-only owners for Windows handles and COM references that give back what they hold when they
 * go out of scope. The handle wrapper takes its empty value and its closing call from a small
 * traits type, so the ownership logic exists once for every kind of handle. A move empties the
 * source, and a closing call runs only after the stored value has been replaced, so code reached
 * from that call does not find the old value.
 */
#pragma once

#include <utility>

#include <windows.h>

namespace zentrivo::windows {

// Owns one system handle and releases it exactly once. `Traits` names the empty value and the
// release call, so every kind of handle (HKEY, HHOOK, HWND, kernel HANDLE, ...) gets the same
// move-only wrapper.
template <class Traits> class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    // The argument empties the other wrapper before reset() stores the handle here, so two
    // wrappers never own the same handle at once.
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::empty(); }
    // The caller has to close the handle from here on; the wrapper is left empty and its
    // destructor closes nothing.
    Handle release() { return std::exchange(handle_, Traits::empty()); }
    // Stores the new handle before closing the old one. DestroyWindow, for one, sends messages
    // before it returns, and code they reach already gets the new value from get(). The argument
    // must not be the handle held now, which would be closed and still kept.
    void reset(Handle handle = Traits::empty()) {
        Handle old = std::exchange(handle_, handle);
        if (old != Traits::empty()) {
            Traits::close(old);
        }
    }
    // For calls that return the handle through an out-parameter.
    Handle* receive() {
        // The callee overwrites the variable, so a handle still held would be lost without being
        // closed.
        reset();
        return &handle_;
    }

private:
    Handle handle_ = Traits::empty();
};

struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle empty() { return nullptr; }
    static void close(Handle handle) { CloseHandle(handle); }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

// CreateFileW reports failure with INVALID_HANDLE_VALUE rather than null.
struct FileHandleTraits {
    using Handle = HANDLE;
    // Only this value counts as empty; a null handle would be taken as held and passed to
    // CloseHandle.
    static Handle empty() { return INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { CloseHandle(handle); }
};
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle empty() { return nullptr; }
    static void close(Handle handle) { RegCloseKey(handle); }
};
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;

struct HookTraits {
    using Handle = HHOOK;
    static Handle empty() { return nullptr; }
    static void close(Handle handle) { UnhookWindowsHookEx(handle); }
};
using UniqueHook = UniqueHandle<HookTraits>;

struct WindowTraits {
    using Handle = HWND;
    static Handle empty() { return nullptr; }
    // Windows lets only the thread that created a window destroy it, so its owner has to be reset
    // or destroyed on that thread.
    static void close(Handle handle) { DestroyWindow(handle); }
};
using UniqueWindow = UniqueHandle<WindowTraits>;

struct IconTraits {
    using Handle = HICON;
    static Handle empty() { return nullptr; }
    static void close(Handle handle) { DestroyIcon(handle); }
};
using UniqueIcon = UniqueHandle<IconTraits>;

struct MenuTraits {
    using Handle = HMENU;
    static Handle empty() { return nullptr; }
    static void close(Handle handle) { DestroyMenu(handle); }
};
using UniqueMenu = UniqueHandle<MenuTraits>;

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle empty() { return nullptr; }
    static void close(Handle handle) { FreeLibrary(handle); }
};
using UniqueModule = UniqueHandle<ModuleTraits>;

struct GdiObjectTraits {
    using Handle = HGDIOBJ;
    static Handle empty() { return nullptr; }
    static void close(Handle handle) { DeleteObject(handle); }
};
using UniqueGdiObject = UniqueHandle<GdiObjectTraits>;

// A COM interface pointer that releases its reference when it goes.
template <class Interface> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes an extra reference to an interface owned elsewhere.
    static ComPtr add_ref(Interface* pointer) {
        ComPtr result;
        result.pointer_ = pointer;
        if (pointer != nullptr) {
            pointer->AddRef();
        }
        return result;
    }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    Interface** receive() {
        // COM out-parameters deliver an interface already counted for the caller, so the old
        // reference is dropped here and no AddRef follows.
        reset();
        return &pointer_;
    }
    void reset() {
        if (pointer_ != nullptr) {
            // The member is null before Release runs, so teardown code that comes back to this
            // pointer finds nothing to release a second time.
            std::exchange(pointer_, nullptr)->Release();
        }
    }

private:
    Interface* pointer_ = nullptr;
};

} // namespace zentrivo::windows
