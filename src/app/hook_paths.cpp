#include "app/hook_paths.h"

#include "core/event_names.h"
#include "overlay/overlay_window.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {

namespace {

constexpr std::string_view OVERLAY_LABEL = "overlay";
constexpr std::string_view BACK_PAYLOAD = "\"back\"";

} // namespace

void AppHookActions::emit_overlay_key(std::string_view payload_json) noexcept {
    if (!app_) {
        return;
    }
    try {
        (void)app_->shell().emit(EVENT_OVERLAY_KEY, payload_json);
    } catch (...) {
        // A lost key event is better than a keyboard hook that stops.
    }
}

void hook_cancel_overlay(std::optional<AppHandle> app) noexcept {
    if (!app) {
        return;
    }
    try {
        release_held_button(*app);
        app->exchange_overlay_active(false);
        app->shell().post_to_main([handle = *app] { (void)hide_overlay(handle); });
    } catch (...) {
        // Errors of the cancel are ignored; the Esc event is handled all the same.
    }
}

void hook_send_back(std::optional<AppHandle> app) noexcept {
    if (!app) {
        return;
    }
    try {
        const Result<bool> visible = app->shell().is_visible(OVERLAY_LABEL);
        if (visible.ok() && *visible) {
            (void)app->shell().emit(EVENT_OVERLAY_CONTROL, BACK_PAYLOAD);
        }
    } catch (...) {
        // A failed step back is ignored; Backspace still reaches the application.
    }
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
        app->shell().post_to_main([handle = *app] { (void)hide_overlay(handle); });
    } catch (...) {
        // The switch is off whatever became of the hide.
    }
}

} // namespace zentrivo
