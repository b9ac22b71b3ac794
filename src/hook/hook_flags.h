#pragma once

#include <atomic>

#include "core/app_state.h"

namespace zentrivo {

// The four process flags the key state machine reads or flips, and nothing else of `AppState`:
// the hook thread shares them with the main thread without a lock. Cheap to copy; it refers to
// the flags and never owns them.
struct HookFlags {
    // Implicit, so that anything holding the whole state can hand the key processing its view.
    HookFlags(AppState& state)
        : hook_activation(state.hook_activation), emergency_disabled(state.emergency_disabled),
          overlay_active(state.overlay_active), shortcut_recording(state.shortcut_recording) {}

    std::atomic<bool>& hook_activation;
    std::atomic<bool>& emergency_disabled;
    std::atomic<bool>& overlay_active;
    std::atomic<bool>& shortcut_recording;
};

} // namespace zentrivo
