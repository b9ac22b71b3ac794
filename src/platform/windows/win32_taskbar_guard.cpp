#include "platform/windows/win32_taskbar_guard.h"

#include <algorithm>

#include <shobjidl.h>

#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {
namespace {

// Gives a window its topmost state back in place: no move, no resize, no activation, and the
// windows it owns keep their order.
constexpr UINT swp_restore_topmost = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

bool is_topmost(HWND window) {
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void add_windows_of_class(const wchar_t* class_name, std::vector<HWND>& windows) {
    for (HWND found = FindWindowExW(nullptr, nullptr, class_name, nullptr); found != nullptr;
         found = FindWindowExW(nullptr, found, class_name, nullptr)) {
        windows.push_back(found);
    }
}

// Explorer decides on its own whether a window covering a monitor is a full-screen application.
// The taskbar list lets a program say otherwise for one of its windows. It needs COM on this
// thread; where COM or the taskbar list is missing (older systems, no Explorer), the guard's
// restoring after the overlay hides still keeps the taskbar right, so the hint is only tried.
void mark_not_full_screen(HWND overlay) {
    ComPtr<ITaskbarList2> taskbar_list;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList2,
                                reinterpret_cast<void**>(taskbar_list.receive())))) {
        return;
    }
    if (SUCCEEDED(taskbar_list->HrInit())) {
        taskbar_list->MarkFullscreenWindow(overlay, FALSE);
    }
}

} // namespace

std::vector<HWND> find_taskbar_windows() {
    std::vector<HWND> windows;
    add_windows_of_class(L"Shell_TrayWnd", windows);
    add_windows_of_class(L"Shell_SecondaryTrayWnd", windows);
    return windows;
}

void TaskbarGuard::overlay_raising(HWND overlay) {
    if (!overlay_up_) {
        overlay_up_ = true;
        mark_not_full_screen(overlay);
    }
    // The overlay may be raised again while it is up; by then Explorer may already have taken a
    // taskbar's topmost state, so a taskbar noted earlier stays noted and only new ones are added.
    for (HWND taskbar : find_taskbar_windows()) {
        if (is_topmost(taskbar) && std::find(topmost_taskbars_.begin(), topmost_taskbars_.end(),
                                             taskbar) == topmost_taskbars_.end()) {
            topmost_taskbars_.push_back(taskbar);
        }
    }
}

void TaskbarGuard::overlay_hidden() {
    // Only taskbars that were topmost before the overlay went up are touched, and only when they
    // lost that state: a taskbar the user set to stay behind windows is left as it is.
    for (HWND taskbar : topmost_taskbars_) {
        if (IsWindow(taskbar) && !is_topmost(taskbar)) {
            SetWindowPos(taskbar, HWND_TOPMOST, 0, 0, 0, 0, swp_restore_topmost);
        }
    }
    topmost_taskbars_.clear();
    overlay_up_ = false;
}

} // namespace zentrivo::windows
