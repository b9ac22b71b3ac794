#pragma once

#include "core/app_state.h"
#include "core/overlay_active_flag.h"
#include "overlay/overlay_window.h"
#include "platform/platform.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {

// Everything one running application owns: its platform services and its flags.
struct AppContext {
    explicit AppContext(Platform services) : platform(services) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Platform platform;
    AppState state;
    // The labels the pages were last told (main thread only).
    KeyLabels key_labels_sent = place_name_labels();
};

// The handle that the program's callbacks and commands receive. Only the wiring holds it: it
// hands each feature below just the services and flags that feature uses. Cheap to copy; it
// never owns the context.
class AppHandle {
public:
    explicit AppHandle(AppContext& context) : context_(&context) {}

    Platform& platform() const { return context_->platform; }
    AppState& state() const { return context_->state; }
    WindowShell& shell() const { return context_->platform.shell; }
    Clock& clock() const { return context_->platform.clock; }
    MouseInputSink& mouse() const { return context_->platform.mouse; }
    FileSystem& files() const { return context_->platform.files; }

    OverlayActiveFlag overlay_active() const {
        return {context_->state.overlay_active, context_->platform.keyboard};
    }
    DragGuardedMouse drag_guarded_mouse() const {
        return {context_->platform.mouse, context_->state.left_button_held};
    }
    KeyLabelServices key_labels() const {
        return {context_->platform.layout, context_->key_labels_sent};
    }
    OverlayServices overlay() const {
        return {context_->platform.shell, context_->platform.displays,    context_->platform.files,
                overlay_active(),         context_->state.overlay_placed, key_labels()};
    }

private:
    AppContext* context_;
};

} // namespace zentrivo
