#include "app/hook_paths.h"

#include "core/page_contract.h"
#include "core/window_labels.h"
#include "overlay/overlay_window.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {

namespace {

constexpr std::string_view BACK_PAYLOAD = OVERLAY_CONTROL_BACK_JSON;

// The main thread's halves of the hook's paths. The hook thread posts them as requests, which
// carry the application handle by value and allocate nothing.
void hide_overlay_on_main(const AppHandle& app) {
    (void)hide_overlay(app);
}

void send_back_on_main(const AppHandle& app) {
    const Result<bool> visible = app.shell().is_visible(OVERLAY_WINDOW_LABEL);
    if (visible.ok() && *visible) {
        (void)app.shell().emit(EVENT_OVERLAY_CONTROL, BACK_PAYLOAD);
    }
}

} // namespace

void AppHookActions::emit_overlay_key(std::string_view payload_json) noexcept {
    if (app_) {
        // A key the main thread is too far behind to take is dropped and counted by the shell:
        // a lost key event is better than a keyboard hook that waits.
        (void)app_->shell().post_event(EVENT_OVERLAY_KEY, payload_json);
    }
}

void hook_cancel_overlay(std::optional<AppHandle> app) noexcept {
    if (!app) {
        return;
    }
    try {
        release_held_button(*app);
        app->exchange_overlay_active(false);
        app->shell().post_request(MainThreadRequest::make(&hide_overlay_on_main, *app));
    } catch (...) {
        // Errors of the cancel are ignored; the Esc event is handled all the same.
    }
}

void hook_send_back(std::optional<AppHandle> app) noexcept {
    if (!app) {
        return;
    }
    // Whether the overlay is visible is the main thread's to say, so the whole step is
    // handed over; a failed step back is ignored there, and Backspace reaches the application.
    app->shell().post_request(MainThreadRequest::make(&send_back_on_main, *app));
}

void hook_emergency_switched_off(std::optional<AppHandle> app) noexcept {
    if (!app) {
        return;
    }
    try {
        release_held_button(*app);
        // The hook stops capturing keys at once; the windows belong to the main thread, which
        // may be re-creating one of them right now, so the hide is handed to it.
        app->set_overlay_active(false);
        app->shell().post_request(MainThreadRequest::make(&hide_overlay_on_main, *app));
    } catch (...) {
        // The switch is off whatever became of the hide.
    }
}

} // namespace zentrivo
