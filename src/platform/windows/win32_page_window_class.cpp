/*
 * Translates a window definition into Win32 styles, an outer size and a position, then creates the
 * window from them. The class must be registered first, because creation refers to it by name.
 * Sizes are scaled to the primary monitor's DPI before the frame is added, and centring uses the
 * resulting outer size. Transparency is applied last, as it needs an existing window.
 */
#include "platform/windows/win32_page_window_class.h"

#include "platform/windows/win32_display.h"
#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {
namespace {

constexpr wchar_t page_window_class[] = L"ZentrivoPageWindow";

DWORD style_for(const WindowDefinition& definition) {
    if (!definition.decorations) {
        // Without decorations there is no frame to drag, so `resizable` plays no part here.
        return WS_POPUP | WS_CLIPCHILDREN;
    }
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (!definition.resizable) {
        style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    }
    return style;
}

DWORD ex_style_for(const WindowDefinition& definition) {
    DWORD ex_style = 0;
    if (definition.skip_taskbar) {
        // A tool window gets no taskbar button and is left out of Alt+Tab.
        ex_style |= WS_EX_TOOLWINDOW;
    }
    if (definition.always_on_top) {
        ex_style |= WS_EX_TOPMOST;
    }
    if (!definition.focusable) {
        ex_style |= WS_EX_NOACTIVATE;
    }
    return ex_style;
}

// A transparent page window lets the desktop show through wherever its page draws nothing: the
// frame is extended over the whole client area, so the compositor takes the window's alpha.
void make_background_transparent(HWND window) {
    struct Margins {
        int left, right, top, bottom;
    };
    using ExtendFrame = HRESULT(WINAPI*)(HWND, const Margins*);
    // Looked up once and kept for later windows. If the library or the function is missing, the
    // pointer stays null and the window is created without the effect.
    static const auto extend_frame = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dwm == nullptr ? nullptr
                              : reinterpret_cast<ExtendFrame>(reinterpret_cast<void*>(
                                    GetProcAddress(dwm, "DwmExtendFrameIntoClientArea")));
    }();
    if (extend_frame != nullptr) {
        // Margins of -1 ask the compositor to treat the whole window as frame.
        const Margins whole_window{-1, -1, -1, -1};
        extend_frame(window, &whole_window);
    }
}

} // namespace

// Only the first call's procedure counts: the static is initialised once, and later calls change
// nothing.
void register_page_window_class(WNDPROC procedure) {
    static const ATOM atom = [procedure] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        // The system expects a colour index plus one here, which keeps index 0 distinct from a
        // null brush.
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = page_window_class;
        return RegisterClassExW(&window_class);
    }();
    (void)atom;
}

Result<UniqueWindow> create_page_window(const WindowDefinition& definition) {
    const DWORD style = style_for(definition);
    const DWORD ex_style = ex_style_for(definition);
    // The point (0, 0) always lies on the primary monitor, whose top left corner is the origin.
    const UINT dpi = dpi_of_monitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
    // The definition gives the client area; the frame that these styles add depends on the DPI
    // too.
    const SIZE outer = outer_size_for({scale_to_dpi(definition.inner_size.width, dpi),
                                       scale_to_dpi(definition.inner_size.height, dpi)},
                                      style, ex_style, dpi);
    // Leaves the place of an overlapped window to Windows; for a popup, these values count as
    // zero.
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (definition.centered) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        // The work area excludes the taskbar. With a work area from 0 to 1920 and an outer width
        // of 800, x is 0 + (1920 - 800) / 2 = 560. A window wider than the work area sticks out
        // equally on both sides.
        x = info.rcWork.left + (info.rcWork.right - info.rcWork.left - outer.cx) / 2;
        y = info.rcWork.top + (info.rcWork.bottom - info.rcWork.top - outer.cy) / 2;
    }
    HWND window = CreateWindowExW(ex_style, page_window_class, to_utf16(definition.title).c_str(),
                                  style, x, y, outer.cx, outer.cy, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return failure(last_os_error_description());
    }
    if (definition.transparent) {
        make_background_transparent(window);
    }
    return UniqueWindow(window);
}

bool is_overlay(const WindowDefinition& definition) {
    return definition.always_on_top && !definition.focusable;
}

} // namespace zentrivo::windows
