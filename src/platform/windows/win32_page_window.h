#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/window_definition.h"
#include "platform/window_shell.h"
#include "platform/windows/webview2/page_view.h"
#include "platform/windows/win32_taskbar_guard.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

class Win32WindowShell;

// One page window: its HWND, definition, close handler, icons and (when WebView2 runs) its page.
struct PageWindow {
    Win32WindowShell* owner = nullptr;
    WindowDefinition definition;
    UniqueWindow window;
    std::function<CloseDecision()> close_handler;
    UniqueIcon big_icon;
    UniqueIcon small_icon;
    std::unique_ptr<webview2::PageView> page;
    // Shown in the window when it has no page (no WebView2 runtime).
    std::wstring placeholder;
    // Used by the overlay, the always-on-top window that never takes the focus: it keeps the
    // taskbar topmost across the overlay's showings.
    TaskbarGuard taskbar_guard;
};

} // namespace zentrivo::windows
