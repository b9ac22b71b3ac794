#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/shortcut_service.h"
#include "platform/windows/win32_message_window.h"

namespace zentrivo::windows {

// System-wide combinations through RegisterHotKey on the main message window. Windows reports
// only the press of a hot key (WM_HOTKEY) and never its release, so the handler only ever
// receives `ShortcutState::pressed`; holding the combination does not repeat it.
class Win32ShortcutService final : public ShortcutService {
public:
    using Handler = std::function<void(const std::string& shortcut, ShortcutState state)>;

    explicit Win32ShortcutService(MessageWindow& window);

    // Set once by the application host before any combination is registered.
    void set_handler(Handler handler) { handler_ = std::move(handler); }

    Status unregister_all() override;
    Status register_shortcut(std::string_view text) override;

private:
    struct Registration {
        int id;
        std::string text;
    };
    void on_hot_key(int id);

    MessageWindow& window_;
    Handler handler_;
    std::vector<Registration> registrations_;
    int next_id_ = 1;
};

} // namespace zentrivo::windows
