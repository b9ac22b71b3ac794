#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <memory>
#include <vector>

#include "platform/linux/glib_handles.h"
#include "platform/tray_service.h"

namespace zentrivo::linux_desktop {

// The tray icon as a StatusNotifierItem: the panel shows the icon and opens the menu on either
// mouse button; the menu itself travels over D-Bus (com.canonical.dbusmenu).
class AppIndicatorTray final : public TrayService {
public:
    AppIndicatorTray() = default;
    AppIndicatorTray(const AppIndicatorTray&) = delete;
    AppIndicatorTray& operator=(const AppIndicatorTray&) = delete;
    ~AppIndicatorTray() override;

    Status create_tray(TrayDefinition definition) override;

private:
    struct ItemBinding {
        AppIndicatorTray* tray;
        std::string id;
    };

    static void on_activate(GtkMenuItem* item, gpointer binding);
    GtkWidget* build_menu(const std::vector<TrayMenuEntry>& entries);

    std::function<void(const std::string&)> on_menu_item_;
    std::vector<std::unique_ptr<ItemBinding>> bindings_;
    GObjectPtr<GtkWidget> menu_;
    GObjectPtr<AppIndicator> indicator_;
};

} // namespace zentrivo::linux_desktop
