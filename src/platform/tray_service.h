#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/status.h"

namespace zentrivo {

// One line of the tray menu: an item with an id and a text, or a separator.
struct TrayMenuEntry {
    std::string id;
    std::string text;
    bool separator = false;
};

struct TrayDefinition {
    Image icon;
    std::string tooltip;
    std::vector<TrayMenuEntry> menu;
    // Called on the main thread with the id of the chosen item.
    std::function<void(const std::string& id)> on_menu_item;
};

class TrayService {
public:
    virtual ~TrayService() = default;
    // The icon opens its menu on a click of either mouse button and has no click action of its own.
    virtual Status create_tray(TrayDefinition definition) = 0;
};

} // namespace zentrivo
