#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

inline constexpr std::string_view TRAY_TOOLTIP = "Zentrivo";
inline constexpr std::string_view TRAY_ITEM_SHOW = "show";
inline constexpr std::string_view TRAY_ITEM_FREE = "free";
inline constexpr std::string_view TRAY_ITEM_SETTINGS = "settings";
inline constexpr std::string_view TRAY_ITEM_QUIT = "quit";

// The notification-area icon with its menu: the program's permanent presence and the only way
// to end it. The icon stays registered with the shell for the life of the process.
Status create_tray(AppHandle app);

// Runs the action of the chosen menu item. Errors of the actions are shown nowhere.
void on_tray_menu(AppHandle app, std::string_view item_id);

} // namespace zentrivo
