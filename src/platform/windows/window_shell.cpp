/*
 * Runs the application's page windows, from creating them under a label to routing their messages
 * and reacting to their end. The map of windows is guarded by a mutex that is held for lookups and
 * changes, while windows are created and destroyed and pages are called outside it. Each window's
 * user data points to its PageWindow, through which the static procedure finds the owning shell.
 * Events, exit requests and a hide asked for on another thread are posted to the main window. When
 * the last window is destroyed, the shell posts a request to quit.
 */
#include "platform/windows/window_shell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/windows/display.h"
#include "platform/windows/system_error.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/tray_icon.h"

namespace zentrivo::windows {
namespace {

constexpr wchar_t page_window_class[] = L"ZentrivoPageWindow";
// SWP_NOZORDER is absent on purpose: the raise works through the window order, which that flag
// would freeze. The last flag also shows a hidden window.
constexpr UINT swp_raise_without_activation =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW; // 0x53
constexpr DWORD dwm_transitions_force_disabled = 3;

void register_page_class(WNDPROC procedure) {
    // A static initializer registers the class once per process; later calls do nothing, even with
    // another procedure.
    static const ATOM atom = [procedure] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        // A change of width or height repaints the whole client area, which the centred or wrapped
        // content of a resized window needs.
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        // A system colour given in place of a brush has to be passed as its index plus one.
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = page_window_class;
        return RegisterClassExW(&window_class);
    }();
    (void)atom;
}

// An undecorated window is a bare popup and `resizable` has no effect on its style.
// WS_CLIPCHILDREN keeps the window from painting over its child windows.
DWORD style_for(const WindowDefinition& definition) {
    if (!definition.decorations) {
        return WS_POPUP | WS_CLIPCHILDREN;
    }
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (!definition.resizable) {
        // The maximize box goes together with the sizing border, since maximizing would change the
        // size as well.
        style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    }
    return style;
}

DWORD ex_style_for(const WindowDefinition& definition) {
    DWORD ex_style = 0;
    if (definition.skip_taskbar) {
        // A tool window gets no taskbar button and is also left out of the Alt+Tab list.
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

// Functions of dwmapi.dll, looked up at run time so that the program starts where it is missing.
HRESULT call_dwm_set_window_attribute(HWND window, DWORD attribute, const void* value, DWORD size) {
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    // The lookup runs once and its result, null included, is kept. The library is not freed, so
    // the function pointer stays valid. The flag limits the search to the system directory.
    static const auto set_attribute = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dwm == nullptr ? nullptr
                              : reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(
                                    GetProcAddress(dwm, "DwmSetWindowAttribute")));
    }();
    if (set_attribute == nullptr) {
        // Gives callers an ordinary failed HRESULT: error 127 becomes 0x8007007F.
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    return set_attribute(window, attribute, value, size);
}

// A transparent page window lets the desktop show through wherever its page draws nothing: the
// frame is extended over the whole client area, so the compositor takes the window's alpha.
void make_background_transparent(HWND window) {
    // The fields must keep this order, since the DWM function reads the structure by its layout.
    struct Margins {
        int left, right, top, bottom;
    };
    using ExtendFrame = HRESULT(WINAPI*)(HWND, const Margins*);
    static const auto extend_frame = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dwm == nullptr ? nullptr
                              : reinterpret_cast<ExtendFrame>(reinterpret_cast<void*>(
                                    GetProcAddress(dwm, "DwmExtendFrameIntoClientArea")));
    }();
    // Where the function cannot be found the window is still created, only without the extended
    // frame.
    if (extend_frame != nullptr) {
        // Negative margins ask for the frame to cover the whole window, whatever its size becomes
        // later.
        const Margins whole_window{-1, -1, -1, -1};
        extend_frame(window, &whole_window);
    }
}

// The overlay is the window that stays on top of everything and never takes the focus. Covering a
// whole monitor, it is the kind of window Explorer may take for a full-screen application.
bool is_overlay(const WindowDefinition& definition) {
    return definition.always_on_top && !definition.focusable;
}

Status hresult_failure(HRESULT result) {
    return failure(os_error_description(static_cast<std::uint32_t>(result)));
}

std::int32_t saturate_to_int32(double value) {
    // NaN has to be caught here because comparisons with it are false, so the clamp below would
    // let it through to an undefined conversion.
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    // The limits are applied as doubles, before the cast: -5e9 ends as -2147483648.
    return static_cast<std::int32_t>(
        std::clamp(truncated, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

} // namespace

// The building thread is recorded as the main one. Since a window belongs to the thread that
// creates it, the shell has to be built where its windows are created.
Win32WindowShell::Win32WindowShell(MessageWindow& main_window)
    : main_window_(main_window), main_thread_(GetCurrentThreadId()) {
    register_page_class(&procedure);
}

Win32WindowShell::~Win32WindowShell() {
    // The entries are moved to a local map, so the windows are destroyed when it goes out of
    // scope, after the lock is released.
    std::map<std::string, std::unique_ptr<PageWindow>, std::less<>> windows;
    {
        std::lock_guard lock(windows_mutex_);
        windows.swap(windows_);
    }
    for (auto& [label, page] : windows) {
        page->page.reset();
        // With the pointer cleared, the messages sent during destruction get default handling and
        // do not start the removal and exit request in destroyed().
        SetWindowLongPtrW(page->window.get(), GWLP_USERDATA, 0);
    }
}

// The lock covers the lookup only. The returned pointer is good until destroyed() or the shell's
// destructor takes the entry out, so it should not be kept beyond the current operation.
PageWindow* Win32WindowShell::find(std::string_view label) {
    std::lock_guard lock(windows_mutex_);
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

Status Win32WindowShell::missing(std::string_view label) const {
    return failure("window not found: " + std::string(label));
}

bool Win32WindowShell::has_window(std::string_view label) {
    return find(label) != nullptr;
}

HWND Win32WindowShell::native_handle(std::string_view label) {
    PageWindow* page = find(label);
    return page == nullptr ? nullptr : page->window.get();
}

std::wstring Win32WindowShell::placeholder(std::string_view label) {
    PageWindow* page = find(label);
    // The text counts only while no page is attached; an unknown label gives an empty string as
    // well.
    return page == nullptr || page->page ? std::wstring() : page->placeholder;
}

Status Win32WindowShell::create_window(const WindowDefinition& definition) {
    // A duplicate label is turned away before any window is made, as emplace() below would keep
    // the old entry and drop the new one.
    if (has_window(definition.label)) {
        return failure("a window labelled " + definition.label + " already exists");
    }
    auto page = std::make_unique<PageWindow>();
    page->owner = this;
    page->definition = definition;
    // A window created after show_placeholder() starts with the text set then.
    page->placeholder = placeholder_;

    const DWORD style = style_for(definition);
    const DWORD ex_style = ex_style_for(definition);
    // The window does not exist yet, so its size is worked out for the primary monitor's DPI;
    // WM_DPICHANGED corrects it if the window moves to a monitor with another one.
    const UINT dpi = dpi_of_monitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
    const SIZE outer = outer_size_for({scale_to_dpi(definition.inner_size.width, dpi),
                                       scale_to_dpi(definition.inner_size.height, dpi)},
                                      style, ex_style, dpi);
    // Windows picks the place of an overlapped window; for a popup this value means position 0, 0.
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (definition.centered) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        // Centres in the work area, which leaves out the taskbar. With a work area from 0 to 1920
        // and an outer width of 816, x is (1920 - 816) / 2 = 552; a window wider than the area
        // starts left of it.
        x = info.rcWork.left + (info.rcWork.right - info.rcWork.left - outer.cx) / 2;
        y = info.rcWork.top + (info.rcWork.bottom - info.rcWork.top - outer.cy) / 2;
    }
    // Messages sent during this call find no PageWindow in the user data yet and go to the default
    // procedure.
    HWND window = CreateWindowExW(ex_style, page_window_class, to_utf16(definition.title).c_str(),
                                  style, x, y, outer.cx, outer.cy, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return failure(last_os_error_description());
    }
    // From here on the PageWindow owns the handle, so dropping it destroys the window.
    page->window.reset(window);
    // The object stays at this address when its unique_ptr moves into the map, so the stored
    // pointer remains right.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page.get()));
    if (definition.transparent) {
        make_background_transparent(window);
    }
    // The reference has to be taken now, as `page` is null after the move.
    PageWindow& created = *page;
    {
        // The scope ends before set_icon() is called, because that takes the same lock through
        // find().
        std::lock_guard lock(windows_mutex_);
        windows_.emplace(definition.label, std::move(page));
    }
    if (default_icon_) {
        (void)set_icon(definition.label, *default_icon_);
    }
    if (environment_) {
        attach_page(created);
    }
    // Showing comes after the icon and the page are set up, so the window does not appear without
    // them when they are available.
    if (definition.visible) {
        ShowWindow(window,
                   definition.focused && definition.focusable ? SW_SHOW : SW_SHOWNOACTIVATE);
        if (definition.focused && definition.focusable) {
            SetForegroundWindow(window);
        }
    }
    refresh_visibility(created);
    return success();
}

void Win32WindowShell::attach_pages(webview2::ICoreWebView2Environment* environment) {
    // Stored first, and with a reference of its own, so that windows created later get their page
    // from create_window().
    environment_ = ComPtr<webview2::ICoreWebView2Environment>::add_ref(environment);
    // The pointers are copied under the lock and the pages created after it is released, so code
    // reached from there can look windows up again.
    std::vector<PageWindow*> pages;
    {
        std::lock_guard lock(windows_mutex_);
        for (auto& [label, page] : windows_) {
            pages.push_back(page.get());
        }
    }
    for (PageWindow* page : pages) {
        attach_page(*page);
    }
}

void Win32WindowShell::detach_pages() {
    std::vector<PageWindow*> pages;
    {
        std::lock_guard lock(windows_mutex_);
        for (auto& [label, page] : windows_) {
            pages.push_back(page.get());
        }
    }
    // The pages are closed before the shell lets go of the environment they were started with.
    for (PageWindow* page : pages) {
        page->page.reset();
    }
    environment_.reset();
}

// Needs environment_ to be set. A page the window already has is replaced, and visibility is
// settled before the new page starts.
void Win32WindowShell::attach_page(PageWindow& page) {
    page.page =
        std::make_unique<webview2::PageView>(page.window.get(), page.definition, page_services_);
    // A window that is hidden when its page arrives (the overlay) gets a hidden page.
    page.page->set_visible(IsWindowVisible(page.window.get()) != FALSE);
    page.page->start(environment_.get());
}

void Win32WindowShell::show_placeholder(const std::wstring& text) {
    // Kept for windows still to come; the loop below updates the existing ones.
    placeholder_ = text;
    std::lock_guard lock(windows_mutex_);
    for (auto& [label, page] : windows_) {
        page->placeholder = text;
        // This only marks the area for repainting. The text is drawn by a later WM_PAINT, not
        // while the lock is held.
        InvalidateRect(page->window.get(), nullptr, TRUE);
    }
}

void Win32WindowShell::refresh_visibility(PageWindow& page) {
    // Covered and minimized windows still count as visible, since Windows reports the window's
    // visible style and not what can be seen.
    page.visible = IsWindowVisible(page.window.get()) != FALSE;
}

Status Win32WindowShell::show(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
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
    // A page attached while the window was hidden was told to be hidden, so it has to be told of
    // the change.
    if (page->page) {
        page->page->set_visible(true);
    }
    refresh_visibility(*page);
    return success();
}

// Called on another thread, it checks the label, posts itself to the main thread and returns
// success before the window is hidden. If the window is gone by the time the task runs, that
// result is dropped.
Status Win32WindowShell::hide(std::string_view label) {
    if (!on_main_thread()) {
        if (!has_window(label)) {
            return missing(label);
        }
        // The label is copied because the caller's characters may no longer exist when the task
        // runs.
        post_to_main([this, owned = std::string(label)] { (void)hide(owned); });
        return success();
    }
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    if (page->page) {
        // The page learns of it before its window disappears; show() works in the opposite order.
        page->page->set_visible(false);
    }
    ShowWindow(page->window.get(), SW_HIDE);
    // Whatever the window is now, a taskbar noted while it was the overlay is set right; the
    // guard does nothing when it noted none.
    page->taskbar_guard.overlay_hidden();
    refresh_visibility(*page);
    return success();
}

Status Win32WindowShell::unminimize(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    // The check keeps a maximized window as it is, since SW_RESTORE would shrink it to its normal
    // size.
    if (IsIconic(page->window.get())) {
        ShowWindow(page->window.get(), SW_RESTORE);
    }
    refresh_visibility(*page);
    return success();
}

Status Win32WindowShell::set_focus(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    // Windows lets a background process take the foreground only in some situations; otherwise
    // it flashes the taskbar button instead. That refusal is the system's policy, not a failure.
    if (!SetForegroundWindow(page->window.get())) {
        // FLASHW_TIMERNOFG keeps the taskbar button flashing until the window reaches the
        // foreground.
        FLASHWINFO flash{sizeof flash, page->window.get(), FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
        FlashWindowEx(&flash);
    }
    return success();
}

Status Win32WindowShell::set_icon(std::string_view label, const Image& icon) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    // Each icon is destroyed by its own owner, so one handle cannot serve for both sizes.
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
    // Windows does not take ownership of these icons. They live in the PageWindow, and the old
    // ones are destroyed here, after the window has stopped using them.
    page->big_icon = std::move(big).value();
    page->small_icon = std::move(small).value();
    return success();
}

// Reads the flag kept by refresh_visibility() and does not ask the window. The lock is held for
// the read as well, so the entry cannot be removed in between, which find() would not ensure.
Result<bool> Win32WindowShell::is_visible(std::string_view label) {
    std::lock_guard lock(windows_mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) {
        return missing(label);
    }
    return found->second->visible.load();
}

Status Win32WindowShell::set_focusable(std::string_view label, bool focusable) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    HWND window = page->window.get();
    LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // Changes this one bit and keeps the other extended styles as they are.
    ex_style = focusable ? ex_style & ~WS_EX_NOACTIVATE : ex_style | WS_EX_NOACTIVATE;
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style);
    // show() and is_overlay() read this field, so it must follow the style. An always-on-top
    // window made unfocusable here is treated as the overlay from then on.
    page->definition.focusable = focusable;
    return success();
}

Status Win32WindowShell::set_ignore_cursor_events(std::string_view label, bool ignore) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    HWND window = page->window.get();
    const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (ignore) {
        // Clicks pass through a window only when it is both layered and transparent to hit
        // testing; a layered window shows nothing until its attributes are set, so full opacity is
        // set here and the page's own transparency does the rest.
        SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style | WS_EX_LAYERED | WS_EX_TRANSPARENT);
        // `ex_style` holds the styles from before the change, so the opacity is set only when the
        // window has just become layered.
        if (!(ex_style & WS_EX_LAYERED) && !SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA)) {
            return failure(last_os_error_description());
        }
    } else {
        // The layered style stays, so turning the click-through on again needs no new opacity.
        SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style & ~WS_EX_TRANSPARENT);
    }
    return success();
}

Status Win32WindowShell::raise_topmost_without_activation(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    if (is_overlay(page->definition)) {
        page->taskbar_guard.overlay_raising(page->window.get());
    }
    // SetWindowPos can report failure while the thread's last error stays 0 (seen when another
    // process holds the foreground); the window is raised all the same, so only a real error code
    // counts as failure.
    SetLastError(ERROR_SUCCESS);
    if (!SetWindowPos(page->window.get(), HWND_TOPMOST, 0, 0, 0, 0, swp_raise_without_activation)) {
        // Read at once, before another system call can replace it. Together with the reset above,
        // a nonzero value is known to come from this call.
        const DWORD error = GetLastError();
        if (error != ERROR_SUCCESS) {
            return failure(os_error_description(error));
        }
    }
    // The raise shows a window that was hidden, so the stored flag may have changed.
    refresh_visibility(*page);
    return success();
}

Status Win32WindowShell::disable_transitions(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    const BOOL disabled = TRUE;
    const HRESULT result = call_dwm_set_window_attribute(
        page->window.get(), dwm_transitions_force_disabled, &disabled, sizeof disabled);
    // Where the DWM function is missing the result is a failed status, and the window works on
    // with its animations.
    return FAILED(result) ? hresult_failure(result) : success();
}

Result<Point> Win32WindowShell::outer_position(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    RECT rect{};
    if (!GetWindowRect(page->window.get(), &rect)) {
        return failure(last_os_error_description());
    }
    // Includes the frame, unlike inner_size(), and may be negative on monitors left of or above
    // the primary one.
    return Point{rect.left, rect.top};
}

Result<Size> Win32WindowShell::inner_size(std::string_view label) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    RECT rect{};
    if (!GetClientRect(page->window.get(), &rect)) {
        return failure(last_os_error_description());
    }
    // The client rectangle begins at 0, 0, which makes right and bottom the width and the height.
    return Size{static_cast<std::uint32_t>(rect.right), static_cast<std::uint32_t>(rect.bottom)};
}

Status Win32WindowShell::set_position(std::string_view label, Point position) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    // The two zeros are ignored because of SWP_NOSIZE, and the flags also leave the window order
    // and the focus alone.
    if (!SetWindowPos(page->window.get(), nullptr, position.x, position.y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return failure(last_os_error_description());
    }
    return success();
}

Status Win32WindowShell::set_size(std::string_view label, Size size) {
    PageWindow* page = find(label);
    if (page == nullptr) {
        return missing(label);
    }
    HWND window = page->window.get();
    // Adds the frame for the window's present styles and DPI to the wanted client size. The size
    // is taken as pixels; create_window(), by contrast, scales its definition's size first.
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

void Win32WindowShell::set_close_handler(std::string_view label,
                                         std::function<CloseDecision()> handler) {
    // No window under this label means the handler is discarded without notice. Setting an empty
    // handler lets the window close unasked.
    if (PageWindow* page = find(label)) {
        page->close_handler = std::move(handler);
    }
}

Result<PointF> Win32WindowShell::cursor_position() {
    POINT point{};
    if (!GetCursorPos(&point)) {
        return failure(last_os_error_description());
    }
    return PointF{static_cast<double>(point.x), static_cast<double>(point.y)};
}

Result<std::optional<Monitor>> Win32WindowShell::monitor_from_point(PointF point) {
    const POINT at{saturate_to_int32(point.x), saturate_to_int32(point.y)};
    // Outside every monitor the answer is null, passed on as an empty optional inside a successful
    // result.
    HMONITOR monitor = MonitorFromPoint(at, MONITOR_DEFAULTTONULL);
    if (monitor == nullptr) {
        return std::optional<Monitor>{};
    }
    return std::optional<Monitor>{describe_monitor(monitor)};
}

Result<std::optional<Monitor>> Win32WindowShell::primary_monitor() {
    // The point 0, 0 belongs to the primary monitor, and the flag names the same monitor as the
    // fallback.
    HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (monitor == nullptr) {
        return std::optional<Monitor>{};
    }
    return std::optional<Monitor>{describe_monitor(monitor)};
}

Result<std::vector<Monitor>> Win32WindowShell::available_monitors() {
    return all_monitors();
}

Status Win32WindowShell::emit(std::string_view event, std::string_view payload_json) {
    // Pages live on the main thread; the event travels there in order with everything else.
    post_to_main([this, event = std::string(event), payload = std::string(payload_json)] {
        // The list is taken when the task runs, so windows closed since the call are left out. The
        // lock is released before the pages are called.
        std::vector<PageWindow*> pages;
        {
            std::lock_guard lock(windows_mutex_);
            for (auto& [label, page] : windows_) {
                pages.push_back(page.get());
            }
        }
        for (PageWindow* page : pages) {
            if (page->page) {
                page->page->post_event(event, payload);
            }
        }
    });
    // Success means the event was queued; windows without a page do not receive it.
    return success();
}

void Win32WindowShell::post_to_main(std::function<void()> task) {
    main_window_.post(std::move(task));
}

void Win32WindowShell::request_exit(int code) {
    // PostQuitMessage ends the message loop of the thread that calls it, so it has to run on the
    // main thread.
    post_to_main([code] { PostQuitMessage(code); });
}

void Win32WindowShell::destroyed(HWND window) {
    // Declared outside the locked block so that the PageWindow and its page are destroyed after
    // the lock is released.
    std::unique_ptr<PageWindow> removed;
    bool none_left = false;
    {
        std::lock_guard lock(windows_mutex_);
        for (auto it = windows_.begin(); it != windows_.end(); ++it) {
            if (it->second->window.get() == window) {
                removed = std::move(it->second);
                windows_.erase(it);
                break;
            }
        }
        // Read under the same lock as the removal, so the answer belongs to this state of the map.
        none_left = windows_.empty();
    }
    if (removed) {
        removed->window.release(); // already being destroyed
        // The page is closed before the exit request, which is posted and takes effect in a later
        // turn of the loop.
        removed->page.reset();
        if (none_left) {
            request_exit(0);
        }
    }
}

LRESULT CALLBACK Win32WindowShell::procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    // The user data is zero before create_window() sets it and after the shell's destructor clears
    // it.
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
        if (page.close_handler && page.close_handler() == CloseDecision::refuse) {
            // The handler may have hidden the window in place of closing it, so the stored flag is
            // brought up to date.
            refresh_visibility(page);
            return 0;
        }
        // destroyed() runs inside this call through WM_DESTROY and frees the PageWindow, so `page`
        // is not to be touched afterwards.
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        destroyed(window);
        return 0;
    case WM_GETMINMAXINFO:
        if (page.definition.min_inner_size) {
            const UINT dpi = dpi_of_window(window);
            // The definition gives the minimum for the client area in logical units, while Windows
            // wants the outer size in pixels, hence scaling first and the frame second.
            const SIZE minimum =
                outer_size_for({scale_to_dpi(page.definition.min_inner_size->width, dpi),
                                scale_to_dpi(page.definition.min_inner_size->height, dpi)},
                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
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
        // Default handling comes first: for WM_WINDOWPOSCHANGED it sends the WM_SIZE that fits the
        // page to the window.
        const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
        refresh_visibility(page);
        return result;
    }
    case WM_MOUSEACTIVATE:
        if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) {
            // The click does not activate the window but is still delivered to it.
            return MA_NOACTIVATE;
        }
        break;
    case WM_QUERYENDSESSION:
        // Agrees to the end of the session. Nothing is cleaned up yet, because another program may
        // still stop it.
        return TRUE;
    case WM_ENDSESSION:
        // The session ends and the process with it, without a message loop turn to come: the
        // exit events run now so that a held mouse button is released first.
        if (wparam && end_session_handler_) {
            end_session_handler_();
        }
        return 0;
    case WM_ERASEBKGND:
        if (page.definition.transparent) {
            RECT client{};
            GetClientRect(window, &client);
            // Black from GDI carries zero alpha, so with the frame extended over the client area
            // the desktop shows through.
            FillRect(reinterpret_cast<HDC>(wparam), &client,
                     static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            // Tells Windows that the background is done; otherwise the class brush would fill it
            // with the opaque window colour.
            return 1;
        }
        break;
    case WM_PAINT:
        if (!page.page && !page.placeholder.empty() && !page.definition.transparent) {
            PAINTSTRUCT paint;
            // BeginPaint marks the area as painted. Without it Windows would keep sending
            // WM_PAINT.
            HDC context = BeginPaint(window, &paint);
            RECT area{};
            GetClientRect(window, &area);
            FillRect(context, &area, GetSysColorBrush(COLOR_WINDOW));
            // Leaves a margin of 24 pixels on each side: a client area of 300 by 200 gives text
            // from 24, 24 to 276, 176.
            InflateRect(&area, -24, -24);
            SetBkMode(context, TRANSPARENT);
            SelectObject(context, GetStockObject(DEFAULT_GUI_FONT));
            // The length -1 means the text ends at its null character, and DT_NOPREFIX draws an
            // ampersand as it is.
            DrawTextW(context, page.placeholder.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
            EndPaint(window, &paint);
            return 0;
        }
        break;
    default:
        break;
    }
    // Reached by messages whose case ended in a break, so sizing, for example, also gets its
    // default handling.
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace zentrivo::windows
