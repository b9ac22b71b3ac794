#include "platform/windows/win32_shortcut_service.h"

#include <algorithm>

#include "platform/windows/win32_hot_key.h"
#include "platform/windows/win32_system_error.h"

namespace zentrivo::windows {

Win32ShortcutService::Win32ShortcutService(MessageWindow& window) : window_(window) {
    window_.on(WM_HOTKEY, [this](WPARAM id, LPARAM) -> std::optional<LRESULT> {
        on_hot_key(static_cast<int>(id));
        return 0;
    });
}

Status Win32ShortcutService::unregister_all() {
    // Every registration is dropped from the list even when the system refuses to forget it, so
    // a failing id is not retried forever; the first refusal is reported.
    Status result = success();
    for (const Registration& registration : registrations_) {
        if (!UnregisterHotKey(window_.handle(), registration.id) && result.ok()) {
            result = failure(last_os_error_description());
        }
    }
    registrations_.clear();
    return result;
}

Status Win32ShortcutService::register_shortcut(std::string_view text) {
    const Result<HotKey> hot_key = hot_key_from_text(text);
    if (!hot_key) {
        return hot_key.status();
    }
    const int id = next_id_++;
    // MOD_NOREPEAT keeps a held combination from firing again and again.
    if (!RegisterHotKey(window_.handle(), id, hot_key->modifiers | MOD_NOREPEAT,
                        hot_key->virtual_key)) {
        return failure(last_os_error_description());
    }
    registrations_.push_back({id, std::string(text)});
    return success();
}

void Win32ShortcutService::on_hot_key(int id) {
    const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                    [id](const Registration& r) { return r.id == id; });
    if (found != registrations_.end() && handler_) {
        // A copy: the handler may change the registrations (a save re-registers everything).
        const std::string text = found->text;
        handler_(text, ShortcutState::pressed);
    }
}

} // namespace zentrivo::windows
