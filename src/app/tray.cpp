/*
 * Builds the tray icon with its menu and carries out the chosen item. The ids given to the menu
 * entries come back through the callback and are compared with the same constants, so an entry and
 * its branch must use the same id.
 */
#include "app/tray.h"

#include <string>
#include <vector>

#include "app/embedded_resources.h"
#include "app/settings_window.h"
#include "overlay/overlay_window.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {
namespace {

TrayMenuEntry item(std::string_view id, std::string_view text) {
    return TrayMenuEntry{std::string(id), std::string(text), false};
}

std::vector<TrayMenuEntry> tray_menu() {
    return {
        item(TRAY_ITEM_SHOW, "Show overlay"),      item(TRAY_ITEM_FREE, "Enter free cursor mode"),
        item(TRAY_ITEM_SETTINGS, "Open settings"), TrayMenuEntry{{}, {}, true},
        item(TRAY_ITEM_QUIT, "Exit Zentrivo"),
    };
}

} // namespace

Status create_tray(AppHandle app) {
    TrayDefinition tray;
    tray.menu = tray_menu();
    // Decoded before the tray is created, so a bad picture returns its error with no icon
    // registered, and setup stops at this first step.
    Result<Image> icon = app.platform().images.decode_png(TRAY_ICON_PNG);
    if (!icon) {
        return icon.status();
    }
    tray.icon = std::move(icon).value();
    tray.tooltip = std::string(TRAY_TOOLTIP);
    tray.on_menu_item = [app](const std::string& id) { on_tray_menu(app, id); };
    return app.platform().tray.create_tray(std::move(tray));
}

void on_tray_menu(AppHandle app, std::string_view item_id) {
    // Errors of what the menu starts are shown nowhere: there is no page to show them on.
    if (item_id == TRAY_ITEM_SHOW) {
        (void)show_overlay(app.overlay());
    } else if (item_id == TRAY_ITEM_FREE) {
        (void)enter_free_cursor(app.overlay());
    } else if (item_id == TRAY_ITEM_SETTINGS) {
        (void)open_settings_window(app);
    } else if (item_id == TRAY_ITEM_QUIT) {
        // A button still held by a drag is let go before the exit is requested; the exit events
        // release it again.
        release_held_button(app.drag_guarded_mouse());
        // An id that matches no branch falls through and does nothing.
        app.shell().request_exit(0);
    }
}

} // namespace zentrivo
