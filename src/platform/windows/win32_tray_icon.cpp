/*
 * Shows a notification-area icon and runs its popup menu. create_tray builds the menu and icon,
 * stores them with the definition and adds the icon to the taskbar. Mouse messages then arrive
 * through the message window, open the menu, and lead through choose to the definition's callback.
 * A filled definition_ marks that the tray exists: re-adding after an Explorer restart, balloons,
 * menu choices and the final removal all depend on it. The message window must outlive the
 * service, whose destructor still uses its handle.
 */
#include "platform/windows/win32_tray_icon.h"

#include <cstring>

#include <shellapi.h>

#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {
namespace {

// Together with the window handle this identifies the icon, so adding, changing and deleting must
// all use the same value.
constexpr UINT TRAY_ICON_ID = 1;

} // namespace

// Copies the pixels into a 32-bit bitmap and builds an icon from it. The size check comes first
// because the copy loop relies on exactly four bytes per pixel: a 16 by 16 image must hold 1024
// bytes.
Result<UniqueIcon> icon_from_image(const Image& image) {
    if (image.width == 0 || image.height == 0 ||
        image.rgba.size() != std::size_t{image.width} * image.height * 4) {
        return failure("The icon image is empty or its pixel data does not match its size");
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(image.width);
    header.bV5Height = -static_cast<LONG>(image.height); // rows top to bottom
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    // On little-endian Windows these masks place the bytes in memory as blue, green, red, alpha.
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    UniqueGdiObject colour(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                            DIB_RGB_COLORS, &bits, nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!colour || bits == nullptr) {
        return failure(last_os_error_description());
    }
    auto* pixels = static_cast<std::uint8_t*>(bits);
    // Red and blue change places: RGBA 10, 20, 30, 255 is stored as 30, 20, 10, 255. Rows of
    // 32-bit pixels need no padding, so one running index covers the whole bitmap.
    for (std::size_t index = 0; index < image.rgba.size(); index += 4) {
        pixels[index + 0] = image.rgba[index + 2];
        pixels[index + 1] = image.rgba[index + 1];
        pixels[index + 2] = image.rgba[index + 0];
        pixels[index + 3] = image.rgba[index + 3];
    }
    // With a 32-bit colour bitmap that has alpha the mask is ignored, but it must exist.
    UniqueGdiObject mask(
        CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = static_cast<HBITMAP>(colour.get());
    info.hbmMask = static_cast<HBITMAP>(mask.get());
    // CreateIconIndirect copies both bitmaps, so they may be released when this function returns.
    UniqueIcon icon(CreateIconIndirect(&info));
    if (!icon) {
        return failure(last_os_error_description());
    }
    return icon;
}

Win32TrayService::Win32TrayService(MessageWindow& window) : window_(window) {
    window_.on(WM_ZENTRIVO_TRAY, [this](WPARAM, LPARAM event) -> std::optional<LRESULT> {
        const UINT mouse = LOWORD(event);
        if (mouse == WM_LBUTTONUP || mouse == WM_RBUTTONUP) {
            show_menu();
        }
        return 0;
    });
    // Explorer announces a restart with this message; the icon must then be added again.
    taskbar_created_message_ = RegisterWindowMessageW(L"TaskbarCreated");
    // Zero means the message could not be registered, and there is then nothing to listen for.
    if (taskbar_created_message_ != 0) {
        window_.on(taskbar_created_message_, [this](WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (definition_) {
                add_icon();
            }
            return 0;
        });
    }
}

Win32TrayService::~Win32TrayService() {
    if (definition_) {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window_.handle();
        data.uID = TRAY_ICON_ID;
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
}

// The menu and icon are built in locals first, so a failure in either leaves the members
// untouched.
Status Win32TrayService::create_tray(TrayDefinition definition) {
    UniqueMenu menu(CreatePopupMenu());
    if (!menu) {
        return failure(last_os_error_description());
    }
    for (std::size_t index = 0; index < definition.menu.size(); ++index) {
        const TrayMenuEntry& entry = definition.menu[index];
        const std::wstring text = to_utf16(entry.text);
        // Commands start at 1 because TrackPopupMenu returns 0 when nothing is chosen. Separators
        // use up a position too: in item, separator, item the last entry is command 3, which
        // choose maps back to index 2.
        const BOOL added = entry.separator
                               ? AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr)
                               : AppendMenuW(menu.get(), MF_STRING, index + 1, text.c_str());
        if (!added) {
            return failure(last_os_error_description());
        }
    }
    Result<UniqueIcon> icon = icon_from_image(definition.icon);
    if (!icon) {
        return icon.status();
    }
    menu_ = std::move(menu);
    icon_ = std::move(icon).value();
    // The definition and icon must be in place before add_icon, which reads both.
    definition_ = std::move(definition);
    if (!add_icon()) {
        // The error is captured before the reset, whose cleanup could change the thread's last
        // error. With the definition gone, the other methods treat the tray as absent.
        const Status failed = failure(last_os_error_description());
        definition_.reset();
        return failed;
    }
    return success();
}

// Requires a filled definition_; create_tray and the restart handler both ensure it.
bool Win32TrayService::add_icon() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_.handle();
    data.uID = TRAY_ICON_ID;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_ZENTRIVO_TRAY;
    data.hIcon = icon_.get();
    // The text is cut to one unit less than the field holds, leaving room for the terminating zero
    // copied with it.
    const std::wstring tooltip =
        to_utf16(definition_->tooltip).substr(0, std::size(data.szTip) - 1);
    std::memcpy(data.szTip, tooltip.c_str(), (tooltip.size() + 1) * sizeof(wchar_t));
    return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

bool Win32TrayService::show_failure(const std::string& text) {
    if (!definition_) {
        return false;
    }
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_.handle();
    data.uID = TRAY_ICON_ID;
    // Only the balloon fields are marked as valid, so the icon, tooltip and callback message stay
    // as they were.
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_ERROR;
    const std::wstring title =
        to_utf16(definition_->tooltip).substr(0, std::size(data.szInfoTitle) - 1);
    const std::wstring message = to_utf16(text).substr(0, std::size(data.szInfo) - 1);
    std::memcpy(data.szInfoTitle, title.c_str(), (title.size() + 1) * sizeof(wchar_t));
    std::memcpy(data.szInfo, message.c_str(), (message.size() + 1) * sizeof(wchar_t));
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void Win32TrayService::show_menu() {
    POINT at{};
    GetCursorPos(&at);
    // Without this the menu does not close when the user clicks elsewhere, and the message after
    // TrackPopupMenu makes the next click on the icon work (both documented for tray menus).
    SetForegroundWindow(window_.handle());
    // TPM_RETURNCMD makes the call wait until the menu closes and return the chosen command,
    // instead of posting WM_COMMAND to the window.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu_.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0,
                       window_.handle(), nullptr));
    PostMessageW(window_.handle(), WM_NULL, 0, 0);
    choose(command);
}

void Win32TrayService::choose(UINT command) {
    // Covers a missing tray, a dismissed menu and a number past the last entry, so the subtraction
    // below cannot leave the list.
    if (!definition_ || command == 0 || command > definition_->menu.size()) {
        return;
    }
    const TrayMenuEntry& entry = definition_->menu[command - 1];
    if (!entry.separator && definition_->on_menu_item) {
        definition_->on_menu_item(entry.id);
    }
}

} // namespace zentrivo::windows
