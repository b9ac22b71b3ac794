#include "platform/linux/webkit_scripts_in_flight.h"

#include "platform/linux/glib_handles.h"

namespace zentrivo::linux_desktop {

struct WebKitScriptsInFlight::State {
    int count = 0;
    // Scripts given up on belong to an older round and no longer count when they finish.
    unsigned round = 0;
    // Cleared when the owner goes: a late completion then only releases its share.
    std::function<void()> on_caught_up;
};

struct WebKitScriptsInFlight::Pending {
    std::shared_ptr<State> state;
    unsigned round;
};

WebKitScriptsInFlight::WebKitScriptsInFlight(std::function<void()> on_caught_up)
    : state_(std::make_shared<State>()) {
    state_->on_caught_up = std::move(on_caught_up);
}

WebKitScriptsInFlight::~WebKitScriptsInFlight() {
    state_->on_caught_up = nullptr;
}

void WebKitScriptsInFlight::evaluate(WebKitWebView* view, const std::string& script) {
    ++state_->count;
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, &on_finished,
                                        new Pending{state_, state_->round});
}

void WebKitScriptsInFlight::give_up() {
    state_->count = 0;
    ++state_->round;
}

int WebKitScriptsInFlight::count() const {
    return state_->count;
}

void WebKitScriptsInFlight::on_finished(GObject* view, GAsyncResult* result, gpointer pending) {
    const std::unique_ptr<Pending> finished(static_cast<Pending*>(pending));
    GError* error = nullptr;
    // The value and any failure of an event's script are the page's business, not the host's.
    const GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
    const GErrorPtr owned_error(error);
    State& tracked = *finished->state;
    if (finished->round != tracked.round) {
        return;
    }
    if (--tracked.count == 0 && tracked.on_caught_up) {
        // Copied: the callback may end the owner.
        const std::function<void()> caught_up = tracked.on_caught_up;
        caught_up();
    }
}

} // namespace zentrivo::linux_desktop
