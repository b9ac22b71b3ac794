#pragma once

#include "core/app_state.h"
#include "platform/platform.h"

namespace zentrivo {

// Everything one running application owns: its platform services and its flags.
struct AppContext {
    explicit AppContext(Platform services) : platform(services) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Platform platform;
    AppState state;
};

// The handle that callbacks and commands receive. Cheap to copy; it never owns the context.
class AppHandle {
public:
    explicit AppHandle(AppContext& context) : context_(&context) {}

    Platform& platform() const { return context_->platform; }
    AppState& state() const { return context_->state; }
    WindowShell& shell() const { return context_->platform.shell; }
    Clock& clock() const { return context_->platform.clock; }
    MouseInputSink& mouse() const { return context_->platform.mouse; }

    // `overlay_active` changes only through these two, so that a keyboard backend that has to
    // grab keys ahead of time learns of every change.
    void set_overlay_active(bool active) const {
        context_->state.overlay_active.store(active);
        context_->platform.keyboard.capture_changed(active);
    }
    bool exchange_overlay_active(bool active) const {
        const bool previous = context_->state.overlay_active.exchange(active);
        context_->platform.keyboard.capture_changed(active);
        return previous;
    }

private:
    AppContext* context_;
};

} // namespace zentrivo
