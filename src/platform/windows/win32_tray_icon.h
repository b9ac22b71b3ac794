#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/tray_service.h"
#include "platform/windows/win32_message_window.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

// An icon made from RGBA pixels, for the tray and for window icons.
Result<UniqueIcon> icon_from_image(const Image& image);

// The notification-area icon (Shell_NotifyIconW) with a popup menu (TrackPopupMenu) that opens on
// a click of either mouse button.
class Win32TrayService final : public TrayService {
public:
    explicit Win32TrayService(MessageWindow& window);
    ~Win32TrayService() override;

    Status create_tray(TrayDefinition definition) override;

    // The popup menu as built from the definition; menu command n is entry n - 1.
    HMENU menu() const { return menu_.get(); }
    // What choosing menu command `command` does (0 means the menu was dismissed).
    void choose(UINT command);
    // A failure the running program meets after its start, shown as the icon's error balloon,
    // since there is no setup left to stop. On the main thread; false without an icon.
    bool show_failure(const std::string& text);

private:
    bool add_icon();
    void show_menu();

    MessageWindow& window_;
    std::optional<TrayDefinition> definition_;
    UniqueIcon icon_;
    UniqueMenu menu_;
    UINT taskbar_created_message_ = 0;
};

} // namespace zentrivo::windows
