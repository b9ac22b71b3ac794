#include "app/hook_requests.h"

#include <string_view>

#include "core/page_contract.h"
#include "core/window_labels.h"
#include "overlay/overlay_window.h"

namespace zentrivo {
namespace {

constexpr std::string_view BACK_PAYLOAD = OVERLAY_CONTROL_BACK_JSON;

void send_back(AppHandle app) {
    const Result<bool> visible = app.shell().is_visible(OVERLAY_WINDOW_LABEL);
    if (visible.ok() && *visible) {
        (void)app.shell().emit(EVENT_OVERLAY_CONTROL, BACK_PAYLOAD);
    }
}

} // namespace

void run_hook_request(AppHandle app, HookRequest request) {
    // Every error is ignored, as on the hook's side: an overlay that cannot be shown or hidden
    // and a failed step back change nothing about the key that asked for them.
    switch (request) {
    case HookRequest::show_overlay:
        (void)show_overlay(app.overlay());
        return;
    case HookRequest::hide_overlay:
        (void)hide_overlay(app.shell(), app.overlay_active());
        return;
    case HookRequest::send_back:
        send_back(app);
        return;
    }
}

void connect_hook_requests(AppHandle app) {
    app.platform().mailbox.set_request_handler(
        [app](HookRequest request) { run_hook_request(app, request); });
}

} // namespace zentrivo
