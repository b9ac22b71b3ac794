#include "app/app_hook_actions.h"

#include "core/page_contract.h"
#include "platform/hook_request.h"
#include "pointer/mouse_actions.h"

// The main thread's halves of these paths are in hook_requests.cpp: the hook thread posts them
// as `HookRequest` values, which allocate nothing.

namespace zentrivo {

void AppHookActions::emit_overlay_key(std::string_view payload_json) noexcept {
    // A key the main thread is too far behind to take is dropped and counted by the mailbox: a
    // lost key event is better than a keyboard hook that waits.
    (void)app_.platform().mailbox.post_event(EVENT_OVERLAY_KEY, payload_json);
}

void hook_cancel_overlay(AppHandle app) noexcept {
    try {
        release_held_button(app.drag_guarded_mouse());
        app.overlay_active().exchange(false);
        app.platform().mailbox.post_request(HookRequest::hide_overlay);
    } catch (...) {
        // Errors of the cancel are ignored; the Esc event is handled all the same.
    }
}

void hook_send_back(AppHandle app) noexcept {
    // Whether the overlay is visible is the main thread's to say, so the whole step is
    // handed over; a failed step back is ignored there, and Backspace reaches the application.
    app.platform().mailbox.post_request(HookRequest::send_back);
}

void hook_activate_overlay(AppHandle app) noexcept {
    app.platform().mailbox.post_request(HookRequest::show_overlay);
}

void hook_emergency_switched_off(AppHandle app) noexcept {
    try {
        release_held_button(app.drag_guarded_mouse());
        // The hook stops capturing keys at once; the windows belong to the main thread, which
        // may be re-creating one of them right now, so the hide is handed to it.
        app.overlay_active().set(false);
        app.platform().mailbox.post_request(HookRequest::hide_overlay);
    } catch (...) {
        // The switch is off whatever became of the hide.
    }
}

} // namespace zentrivo
