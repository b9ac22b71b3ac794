#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/shortcut_service.h"

namespace zentrivo::linux_desktop {

// The activation combination on Wayland, where no client may grab keys: the user binds the
// combination in the compositor to `zentrivo --activate`, and the running copy fires the
// registered combination when that arrives.
class CompositorBindingShortcuts final : public ShortcutService {
public:
    using Handler = std::function<void(const std::string& shortcut, ShortcutState state)>;
    void set_handler(Handler handler) { handler_ = std::move(handler); }

    Status unregister_all() override;
    Status register_shortcut(std::string_view text) override;

    // On the main thread: fires the registered combination, pressed then released. False when
    // none is registered (the Left Shift tap is the activation then).
    bool activate();

private:
    Handler handler_;
    std::optional<std::string> registered_;
};

} // namespace zentrivo::linux_desktop
