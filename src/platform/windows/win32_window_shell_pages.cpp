#include "platform/windows/win32_window_shell.h"

// The pages the windows host: a WebView2 page per window once the browser environment exists,
// the placeholder text while it does not, and the events sent to every page.

namespace zentrivo::windows {

void Win32WindowShell::attach_pages(webview2::ICoreWebView2Environment* environment) {
    require_main_thread("attach_pages");
    environment_ = ComPtr<webview2::ICoreWebView2Environment>::add_ref(environment);
    for (auto& [label, entry] : windows_) {
        attach_page(*entry.window);
    }
}

void Win32WindowShell::detach_pages() {
    require_main_thread("detach_pages");
    for (auto& [label, entry] : windows_) {
        entry.window->page.reset();
    }
    environment_.reset();
}

void Win32WindowShell::attach_page(PageWindow& page) {
    page.page =
        std::make_unique<webview2::PageView>(page.window.get(), page.definition, page_services_);
    // A window that is hidden when its page arrives (the overlay) gets a hidden page.
    page.page->set_visible(IsWindowVisible(page.window.get()) != FALSE);
    page.page->start(environment_.get());
}

void Win32WindowShell::show_placeholder(const std::wstring& text) {
    require_main_thread("show_placeholder");
    placeholder_ = text;
    for (auto& [label, entry] : windows_) {
        entry.window->placeholder = text;
        InvalidateRect(entry.window->window.get(), nullptr, TRUE);
    }
}

std::wstring Win32WindowShell::placeholder(std::string_view label) {
    require_main_thread("placeholder");
    PageWindow* page = find(label);
    return page == nullptr || page->page ? std::wstring() : page->placeholder;
}

LRESULT Win32WindowShell::paint_placeholder(PageWindow& page) {
    HWND window = page.window.get();
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT area{};
    GetClientRect(window, &area);
    FillRect(context, &area, GetSysColorBrush(COLOR_WINDOW));
    InflateRect(&area, -24, -24);
    SetBkMode(context, TRANSPARENT);
    SelectObject(context, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(context, page.placeholder.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
    EndPaint(window, &paint);
    return 0;
}

Status Win32WindowShell::do_emit(std::string_view event, std::string_view payload_json) {
    // Pages take events in order with everything else the main thread does, a turn later.
    post_to_main([this, event = std::string(event), payload = std::string(payload_json)] {
        for (auto& [label, entry] : windows_) {
            if (entry.window->page) {
                entry.window->page->post_event(event, payload);
            }
        }
    });
    return success();
}

} // namespace zentrivo::windows
