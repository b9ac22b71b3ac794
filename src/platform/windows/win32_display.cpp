/*
 * Answers DPI and monitor questions and makes the process DPI aware. Newer Windows functions are
 * looked up by name at run time, so the program still starts where they do not exist, and each
 * caller falls back to an older call. Window and monitor DPI both fall back to the system DPI, and
 * that in turn to 96, the DPI of 100% scaling.
 */
#include "platform/windows/win32_display.h"

#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {
namespace {

// Returns null when the module or the function is missing, so callers must test the result. The
// module is not freed here, which lets callers keep the pointer in a static.
template <class Function> Function system_function(const wchar_t* module, const char* name) {
    HMODULE library = GetModuleHandleW(module);
    if (library == nullptr) {
        library = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The value of DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
const HANDLE per_monitor_aware_v2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
constexpr int process_per_monitor_dpi_aware = 2;

} // namespace

// Tries the most capable setting first and stops at the first that succeeds. It has to run before
// the process creates windows, because Windows fixes the awareness by then.
void become_per_monitor_dpi_aware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (auto set_context =
            system_function<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext");
        set_context != nullptr && set_context(per_monitor_aware_v2)) {
        return;
    }
    using SetAwareness = HRESULT(WINAPI*)(int);
    if (auto set_awareness = system_function<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness");
        set_awareness != nullptr && SUCCEEDED(set_awareness(process_per_monitor_dpi_aware))) {
        return;
    }
    SetProcessDPIAware();
}

UINT system_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT dpi_of_window(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto get_dpi =
        system_function<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
    // Zero stands for both a missing function and a window that GetDpiForWindow rejects.
    const UINT dpi = get_dpi != nullptr ? get_dpi(window) : 0;
    return dpi != 0 ? dpi : system_dpi();
}

UINT dpi_of_monitor(HMONITOR monitor) {
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto get_dpi =
        system_function<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0;
    UINT y = 0;
    if (get_dpi != nullptr && SUCCEEDED(get_dpi(monitor, 0, &x, &y)) && x != 0) {
        return x;
    }
    return system_dpi();
}

int scale_to_dpi(std::uint32_t logical, UINT dpi) {
    // MulDiv multiplies in 64 bits and rounds to nearest: 33 at 144 DPI is 49.5 and gives 50.
    return MulDiv(static_cast<int>(logical), static_cast<int>(dpi), 96);
}

SIZE outer_size_for(SIZE inner, DWORD style, DWORD ex_style, UINT dpi) {
    // With the inner area at the origin, the borders push left and top below zero, so the outer
    // size is the difference of the edges, not right and bottom alone.
    RECT rect{0, 0, inner.cx, inner.cy};
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust_for_dpi =
        system_function<AdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
    if (adjust_for_dpi == nullptr || !adjust_for_dpi(&rect, style, FALSE, ex_style, dpi)) {
        // The older call knows no DPI parameter, so `dpi` has no effect on this path.
        AdjustWindowRectEx(&rect, style, FALSE, ex_style);
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Monitor describe_monitor(HMONITOR handle) {
    MONITORINFOEXW info{};
    // The size tells Windows that this is the extended structure, whose szDevice it should fill
    // too.
    info.cbSize = sizeof info;
    GetMonitorInfoW(handle, &info);
    Monitor monitor;
    monitor.name = to_utf8(info.szDevice);
    // Virtual-screen coordinates: a monitor to the left of or above the primary one has negative
    // values.
    monitor.position = {info.rcMonitor.left, info.rcMonitor.top};
    monitor.size = {static_cast<std::uint32_t>(info.rcMonitor.right - info.rcMonitor.left),
                    static_cast<std::uint32_t>(info.rcMonitor.bottom - info.rcMonitor.top)};
    monitor.work_area_position = {info.rcWork.left, info.rcWork.top};
    monitor.work_area_size = {static_cast<std::uint32_t>(info.rcWork.right - info.rcWork.left),
                              static_cast<std::uint32_t>(info.rcWork.bottom - info.rcWork.top)};
    // 96 DPI is a factor of 1.0, so 144 DPI gives 1.5.
    monitor.scale_factor = dpi_of_monitor(handle) / 96.0;
    return monitor;
}

std::vector<Monitor> all_monitors() {
    std::vector<Monitor> monitors;
    // The enumeration calls back before it returns, so passing the address of the local vector is
    // sound.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR handle, HDC, RECT*, LPARAM found) -> BOOL {
            reinterpret_cast<std::vector<Monitor>*>(found)->push_back(describe_monitor(handle));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

} // namespace zentrivo::windows
