#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/shortcut_service.h"

namespace zentrivo::linux_desktop {

// The activation combination on Wayland, where no client may grab keys: the compositor's binding
// of the combination reaches the running copy (sway's IPC, or `zentrivo-activate`), which fires
// the registered combination.
class CompositorBindingShortcuts final : public ShortcutService {
public:
    using Handler = std::function<void(const std::string& shortcut, ShortcutState state)>;
    void set_handler(Handler handler) { handler_ = std::move(handler); }

    Status unregister_all() override;
    Status register_shortcut(std::string_view text) override;
    void activation_applied(bool enabled) override;
    bool has_combination() const { return registered_.has_value(); }

    // Told each time the activation is applied: off, or on with the registered combination
    // (none: the Left Shift tap).
    using AppliedHandler = std::function<void(bool enabled, std::optional<std::string> shortcut)>;
    void set_applied_handler(AppliedHandler handler) { applied_ = std::move(handler); }

    // On the main thread: fires the registered combination, pressed then released. False when
    // none is registered (the Left Shift tap is the activation then).
    bool activate();

private:
    Handler handler_;
    AppliedHandler applied_;
    std::optional<std::string> registered_;
};

} // namespace zentrivo::linux_desktop
