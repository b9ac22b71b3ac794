/*
 * Routes messages of the page windows to the shell object that owns them. The static procedure
 * reads the PageWindow from the window's user data and passes the message to its owner, and what
 * the handler does not answer itself falls through to the default procedure. A close that is not
 * refused destroys the window, which takes its entry out of the registry; when that was the last
 * one, the program is asked to exit.
 */
#include "platform/windows/win32_window_shell.h"

#include "platform/windows/win32_display.h"

// The page windows' procedure: closing through the close handler, the last window's end, sizes
// and DPI, visibility, activation and the end of the session.

namespace zentrivo::windows {

LRESULT CALLBACK Win32WindowShell::procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    // Null until creation has stored the pointer and again once the shell's destructor has cleared
    // it; the default procedure handles messages at those times.
    auto* page = reinterpret_cast<PageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (page == nullptr || page->owner == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return page->owner->handle_message(*page, message, wparam, lparam);
}

LRESULT Win32WindowShell::handle_message(PageWindow& page, UINT message, WPARAM wparam,
                                         LPARAM lparam) {
    HWND window = page.window.get();
    switch (message) {
    case WM_CLOSE:
        // Without a handler the window simply closes. A refusing handler may have hidden the
        // window instead, so its visibility is read again.
        if (page.close_handler && page.close_handler() == CloseDecision::refuse) {
            refresh_visibility(page);
            return 0;
        }
        // WM_DESTROY is handled inside this call and frees the PageWindow, so `page` must not be
        // used after it.
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        destroyed(window);
        return 0;
    case WM_GETMINMAXINFO:
        if (page.definition.min_inner_size) {
            const UINT dpi = dpi_of_window(window);
            const SIZE minimum =
                outer_size_for({scale_to_dpi(page.definition.min_inner_size->width, dpi),
                                scale_to_dpi(page.definition.min_inner_size->height, dpi)},
                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            // Only the minimum is replaced; the other limits keep the values Windows filled in.
            limits->ptMinTrackSize = {minimum.cx, minimum.cy};
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        // Windows suggests the rectangle that keeps the window's logical size on the new monitor.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (page.page) {
            page.page->fit_to_parent();
        }
        break;
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED: {
        // The default procedure must run for WM_WINDOWPOSCHANGED, because it is what sends
        // WM_SIZE, and the page is fitted there.
        const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
        refresh_visibility(page);
        return result;
    }
    case WM_MOUSEACTIVATE:
        if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) {
            return MA_NOACTIVATE;
        }
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends and the process with it, without a message loop turn to come: the
        // exit events run now so that a held mouse button is released first.
        if (wparam && end_session_handler_) {
            // A zero wparam means the session is not ending after all, and then the handler is not
            // run.
            end_session_handler_();
        }
        return 0;
    case WM_ERASEBKGND:
        if (page.definition.transparent) {
            RECT client{};
            GetClientRect(window, &client);
            // GDI's black also writes zero alpha, which the compositor shows as transparent where
            // the frame covers the client area.
            FillRect(reinterpret_cast<HDC>(wparam), &client,
                     static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            return 1;
        }
        break;
    case WM_PAINT:
        if (!page.page && !page.placeholder.empty() && !page.definition.transparent) {
            return paint_placeholder(page);
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32WindowShell::destroyed(HWND window) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second.window->window.get() == window) {
            auto [removed, none_left] = windows_.take(it);
            // Giving up the handle keeps the PageWindow's destructor from calling DestroyWindow a
            // second time.
            removed->window.release(); // already being destroyed
            removed->page.reset();
            if (none_left) {
                request_exit(0);
            }
            return;
        }
    }
}

} // namespace zentrivo::windows
