#include "platform/windows/win32_window_shell.h"

#include "platform/windows/win32_page_window_class.h"
#include "platform/windows/win32_system_error.h"

// The styles that make a page window the overlay: never focused, clicked through, raised above
// the always-on-top windows without activation, shown and hidden without animation.

namespace zentrivo::windows {
namespace {

constexpr UINT swp_raise_without_activation =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW; // 0x53
constexpr DWORD dwm_transitions_force_disabled = 3;

// Functions of dwmapi.dll, looked up at run time so that the program starts where it is missing.
HRESULT call_dwm_set_window_attribute(HWND window, DWORD attribute, const void* value, DWORD size) {
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static const auto set_attribute = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dwm == nullptr ? nullptr
                              : reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(
                                    GetProcAddress(dwm, "DwmSetWindowAttribute")));
    }();
    if (set_attribute == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    return set_attribute(window, attribute, value, size);
}

Status hresult_failure(HRESULT result) {
    return failure(os_error_description(static_cast<std::uint32_t>(result)));
}

} // namespace

Status Win32WindowShell::do_set_focusable(std::string_view label, bool focusable) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    HWND window = page->window.get();
    LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    ex_style = focusable ? ex_style & ~WS_EX_NOACTIVATE : ex_style | WS_EX_NOACTIVATE;
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style);
    page->definition.focusable = focusable;
    return success();
}

Status Win32WindowShell::do_set_ignore_cursor_events(std::string_view label, bool ignore) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    HWND window = page->window.get();
    const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (ignore) {
        // Clicks pass through a window only when it is both layered and transparent to hit
        // testing; a layered window shows nothing until its attributes are set, so full opacity is
        // set here and the page's own transparency does the rest.
        SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style | WS_EX_LAYERED | WS_EX_TRANSPARENT);
        if (!(ex_style & WS_EX_LAYERED) && !SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA)) {
            return failure(last_os_error_description());
        }
    } else {
        SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style & ~WS_EX_TRANSPARENT);
    }
    return success();
}

Status Win32WindowShell::do_raise_topmost_without_activation(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    if (is_overlay(page->definition)) {
        page->taskbar_guard.overlay_raising(page->window.get());
    }
    // SetWindowPos can report failure while the thread's last error stays 0 (seen when another
    // process holds the foreground); the window is raised all the same, so only a real error code
    // counts as failure.
    SetLastError(ERROR_SUCCESS);
    if (!SetWindowPos(page->window.get(), HWND_TOPMOST, 0, 0, 0, 0, swp_raise_without_activation)) {
        const DWORD error = GetLastError();
        if (error != ERROR_SUCCESS) {
            return failure(os_error_description(error));
        }
    }
    refresh_visibility(*page);
    return success();
}

Status Win32WindowShell::do_disable_transitions(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    const BOOL disabled = TRUE;
    const HRESULT result = call_dwm_set_window_attribute(
        page->window.get(), dwm_transitions_force_disabled, &disabled, sizeof disabled);
    return FAILED(result) ? hresult_failure(result) : success();
}

} // namespace zentrivo::windows
