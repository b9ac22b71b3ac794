/*
 * Creates, shows, moves and closes the program's page windows, each found by its label in one
 * registry. Creation registers a PageWindow and stores its address in the window's user data,
 * which is how the window procedure gets back to it. The other operations look the label up,
 * report an unknown one as a failed status where they return one, and then call Win32 on the
 * handle. Operations that can change whether a window shows end by copying its visibility into the
 * registry, and visibility queries are answered from that copy.
 */
#include "platform/windows/win32_window_shell.h"

#include "platform/windows/win32_display.h"
#include "platform/windows/win32_page_window_class.h"
#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_tray_icon.h"

namespace zentrivo::windows {

Win32WindowShell::Win32WindowShell(MessageWindow& main_window, MainThreadMailbox& mailbox)
    : WindowShell(mailbox), main_window_(main_window) {
    // The window class has to exist before the first page window is created from it.
    register_page_window_class(&procedure);
    // Work queued in the mailbox runs when this message arrives at the main window; returning 0
    // marks the message as handled.
    main_window_.on(WM_ZENTRIVO_DRAIN_MAILBOX, [this](WPARAM, LPARAM) -> std::optional<LRESULT> {
        drain_mailbox();
        return 0;
    });
}

Win32WindowShell::~Win32WindowShell() {
    for (auto& [label, entry] : windows_) {
        // The page goes while its parent window still exists. Clearing the user data then sends
        // the window's last messages to the default procedure; otherwise WM_DESTROY would reach
        // destroyed(), which takes entries out of the registry while clear() is emptying it and
        // asks the program to exit.
        entry.window->page.reset();
        SetWindowLongPtrW(entry.window->window.get(), GWLP_USERDATA, 0);
    }
    windows_.clear();
}

PageWindow* Win32WindowShell::find(std::string_view label) {
    std::unique_ptr<PageWindow>* found = windows_.find(label);
    return found == nullptr ? nullptr : found->get();
}

bool Win32WindowShell::do_has_window(std::string_view label) {
    return find(label) != nullptr;
}

HWND Win32WindowShell::native_handle(std::string_view label) {
    require_main_thread("native_handle");
    PageWindow* page = find(label);
    return page == nullptr ? nullptr : page->window.get();
}

Status Win32WindowShell::do_create_window(const WindowDefinition& definition) {
    if (find(definition.label) != nullptr) {
        return window_already_exists(definition.label);
    }
    // The window is made before anything is registered, so a failure here leaves no entry behind
    // and the label stays free.
    Result<UniqueWindow> window = create_page_window(definition);
    if (!window) {
        return window.status();
    }
    auto page = std::make_unique<PageWindow>();
    page->owner = this;
    page->definition = definition;
    page->placeholder = placeholder_;
    page->window = std::move(window).value();
    HWND handle = page->window.get();
    // The address stays valid when the unique_ptr moves into the registry, since only the pointer
    // moves and not the object. Messages that arrive before this line find no PageWindow and get
    // default handling.
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page.get()));
    // Taken before the move below, which leaves `page` null.
    PageWindow& created = *page;
    (void)windows_.add(definition.label, std::move(page));
    if (default_icon_) {
        (void)set_icon(definition.label, *default_icon_);
    }
    // Without an environment the window stays without a page until attach_pages() goes through the
    // registry.
    if (environment_) {
        attach_page(created);
    }
    if (definition.visible) {
        ShowWindow(handle,
                   definition.focused && definition.focusable ? SW_SHOW : SW_SHOWNOACTIVATE);
        if (definition.focused && definition.focusable) {
            SetForegroundWindow(handle);
        }
    }
    refresh_visibility(created);
    return success();
}

void Win32WindowShell::refresh_visibility(PageWindow& page) {
    // Keeps the copy that do_is_visible() reads in step with the window, so this has to follow
    // each call that may show or hide it.
    windows_.set_visible(page.definition.label, IsWindowVisible(page.window.get()) != FALSE);
}

Status Win32WindowShell::do_show(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    // A window that must not take the focus is shown the no-activate way, so the application the
    // user works in stays in front.
    const bool activate = page->definition.focused && page->definition.focusable &&
                          !(GetWindowLongPtrW(page->window.get(), GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    // Showing a topmost window puts it above the taskbar already, so the taskbar's state is noted
    // before that.
    if (is_overlay(page->definition)) {
        page->taskbar_guard.overlay_raising(page->window.get());
    }
    ShowWindow(page->window.get(), activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (page->page) {
        page->page->set_visible(true);
    }
    refresh_visibility(*page);
    return success();
}

Status Win32WindowShell::do_hide(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    // The page is told first and the window hidden second, the reverse of do_show().
    if (page->page) {
        page->page->set_visible(false);
    }
    ShowWindow(page->window.get(), SW_HIDE);
    // Whatever the window is now, a taskbar noted while it was the overlay is set right; the
    // guard does nothing when it noted none.
    page->taskbar_guard.overlay_hidden();
    refresh_visibility(*page);
    return success();
}

Status Win32WindowShell::do_unminimize(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    // SW_RESTORE would also bring a maximized window back to its normal size, so it is used only
    // on a minimized one.
    if (IsIconic(page->window.get())) {
        ShowWindow(page->window.get(), SW_RESTORE);
    }
    refresh_visibility(*page);
    return success();
}

Status Win32WindowShell::do_set_focus(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    // Windows lets a background process take the foreground only in some situations; otherwise
    // it flashes the taskbar button instead. That refusal is the system's policy, not a failure.
    if (!SetForegroundWindow(page->window.get())) {
        // The flashing goes on until the window comes to the foreground; the zero count and
        // timeout leave the pace to the system's default.
        FLASHWINFO flash{sizeof flash, page->window.get(), FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
        FlashWindowEx(&flash);
    }
    return success();
}

Status Win32WindowShell::do_set_icon(std::string_view label, const Image& icon) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    // Two icons are made from the same image because each owner destroys its own handle. Both must
    // succeed before the window is told, so a failure leaves the old icons in place.
    Result<UniqueIcon> big = icon_from_image(icon);
    Result<UniqueIcon> small = icon_from_image(icon);
    if (!big) {
        return big.status();
    }
    if (!small) {
        return small.status();
    }
    SendMessageW(page->window.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big->get()));
    SendMessageW(page->window.get(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(small->get()));
    // The previous icons are destroyed by these assignments, which is why the window is given the
    // new ones first.
    page->big_icon = std::move(big).value();
    page->small_icon = std::move(small).value();
    return success();
}

Result<bool> Win32WindowShell::do_is_visible(std::string_view label) {
    return windows_.is_visible(label);
}

Result<Point> Win32WindowShell::do_outer_position(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    RECT rect{};
    if (!GetWindowRect(page->window.get(), &rect)) {
        return failure(last_os_error_description());
    }
    // Screen coordinates of the outer frame, which can be negative on a monitor to the left of or
    // above the primary one.
    return Point{rect.left, rect.top};
}

Result<Size> Win32WindowShell::do_inner_size(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    RECT rect{};
    if (!GetClientRect(page->window.get(), &rect)) {
        return failure(last_os_error_description());
    }
    // A client rectangle starts at 0, 0, so its right and bottom edges are the width and height
    // and are not negative.
    return Size{static_cast<std::uint32_t>(rect.right), static_cast<std::uint32_t>(rect.bottom)};
}

Status Win32WindowShell::do_set_position(std::string_view label, Point position) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    if (!SetWindowPos(page->window.get(), nullptr, position.x, position.y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return failure(last_os_error_description());
    }
    return success();
}

Status Win32WindowShell::do_set_size(std::string_view label, Size size) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return window_not_found(label);
    }
    HWND window = page->window.get();
    // The requested size is that of the client area, in pixels and not scaled by DPI. The frame is
    // added from the window's current styles: if it takes 16 by 39 pixels, a request for 800 by
    // 600 sets 816 by 639.
    const SIZE outer = outer_size_for(
        {static_cast<LONG>(size.width), static_cast<LONG>(size.height)},
        static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
        static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi_of_window(window));
    if (!SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return failure(last_os_error_description());
    }
    return success();
}

void Win32WindowShell::do_set_close_handler(std::string_view label,
                                            std::function<CloseDecision()> handler) {
    // An unknown label is passed over without an error and the handler is dropped.
    if (PageWindow* page = find(label)) {
        page->close_handler = std::move(handler);
    }
}

} // namespace zentrivo::windows
