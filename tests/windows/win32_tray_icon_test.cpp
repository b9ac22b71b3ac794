/*
 * Checks that a tray definition becomes a native menu in the given order and that choosing an item
 * reports its text id. The menu is read back through Win32 calls, and choices are fed in directly,
 * so no menu has to be opened.
 */
#include "platform/windows/win32_tray_icon.h"

#include <gtest/gtest.h>

namespace zentrivo::windows {
namespace {

std::wstring menu_text(HMENU menu, int position) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
    return text;
}

TEST(TrayIcon, BuildsTheMenuInOrderAndDispatchesItemIds) {
    MessageWindow window;
    Win32TrayService tray(window);
    std::vector<std::string> chosen;
    TrayDefinition definition;
    // Four bytes per pixel: 2 x 2 x 4 = 16.
    definition.icon = {2, 2, std::vector<std::uint8_t>(16, 200)};
    definition.tooltip = "Zentrivo";
    definition.menu = {{"show", "Show overlay"},
                       {"free", "Enter free cursor mode"},
                       {"settings", "Open settings"},
                       {"", "", true},
                       {"quit", "Exit Zentrivo"}};
    definition.on_menu_item = [&](const std::string& id) { chosen.push_back(id); };
    const Status created = tray.create_tray(definition);
    ASSERT_TRUE(created.ok()) << created.error();

    ASSERT_EQ(GetMenuItemCount(tray.menu()), 5);
    EXPECT_EQ(menu_text(tray.menu(), 0), L"Show overlay");
    EXPECT_EQ(menu_text(tray.menu(), 4), L"Exit Zentrivo");
    EXPECT_TRUE(GetMenuState(tray.menu(), 3, MF_BYPOSITION) & MF_SEPARATOR);

    for (int position = 0; position < 5; ++position) {
        // Goes over all five positions, the separator at 3 included; that one must report nothing,
        // so four ids are expected.
        tray.choose(GetMenuItemID(tray.menu(), position));
    }
    tray.choose(0); // dismissed
    EXPECT_EQ(chosen, (std::vector<std::string>{"show", "free", "settings", "quit"}));
}

TEST(TrayIcon, RefusesAnImageWhosePixelsDoNotMatchItsSize) {
    MessageWindow window;
    Win32TrayService tray(window);
    TrayDefinition definition;
    // A 4 x 4 image needs 64 bytes, so 10 must be refused before an icon is made from them.
    definition.icon = {4, 4, std::vector<std::uint8_t>(10, 0)};
    EXPECT_FALSE(tray.create_tray(definition).ok());
}

} // namespace
} // namespace zentrivo::windows
