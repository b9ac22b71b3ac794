#include "app/hook_thread.h"

#include <memory>

#include "app/app_hook_actions.h"
#include "hook/hook_key_handler.h"
#include "hook/hook_thread_launch.h"

namespace zentrivo {

namespace {

// The handler the installed hook feeds, with the program's actions it calls out to.
class AppKeyHandler final : public KeyEventHandler {
public:
    explicit AppKeyHandler(AppHandle app)
        : actions_(app), handler_(app.state(), app.clock(), actions_) {}

    KeyDecision on_key_event(KeyMessage message, std::uint32_t virtual_key) noexcept override {
        return handler_.on_key_event(message, virtual_key);
    }
    void on_mouse_event(MouseMessage message) noexcept override {
        handler_.on_mouse_event(message);
    }
    void on_input_lost() noexcept override { handler_.on_input_lost(); }

private:
    AppHookActions actions_;
    HookKeyHandler handler_;
};

} // namespace

Status start_keyboard_hook(AppHandle app) {
    // The handler built on the hook thread keeps the handle for the life of the thread, which is
    // the life of the process: the context outlives the event loop.
    return launch_keyboard_hook_thread(
        {app.platform().threads, app.clock(), app.platform().keyboard},
        [app] { return std::make_unique<AppKeyHandler>(app); });
}

} // namespace zentrivo
