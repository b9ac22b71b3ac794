#pragma once

#include <atomic>

#include "platform/keyboard_hook.h"

namespace zentrivo {

// The `overlay_active` flag as the code that opens and closes the overlay sees it. The flag
// changes only through here, so that a keyboard backend that has to grab keys ahead of time
// learns of every change. Cheap to copy; it refers to the flag and the backend and owns neither.
class OverlayActiveFlag {
public:
    OverlayActiveFlag(std::atomic<bool>& overlay_active, KeyboardHookBackend& keyboard)
        : overlay_active_(&overlay_active), keyboard_(&keyboard) {}

    void set(bool active) const {
        overlay_active_->store(active);
        keyboard_->capture_changed(active);
    }
    // Answers the value before the change.
    bool exchange(bool active) const {
        const bool previous = overlay_active_->exchange(active);
        keyboard_->capture_changed(active);
        return previous;
    }

private:
    std::atomic<bool>* overlay_active_;
    KeyboardHookBackend* keyboard_;
};

} // namespace zentrivo
