#pragma once

#include <mutex>
#include <optional>

#include "core/app_handle.h"

namespace zentrivo {

// A slot that takes an application handle once and keeps it; later fills are ignored. It is
// filled before the hook thread starts and only read afterwards.
class HookAppHandleSlot {
public:
    // True when this call filled the slot.
    bool fill_once(AppHandle app);
    std::optional<AppHandle> get() const;

private:
    mutable std::mutex mutex_;
    std::optional<AppHandle> handle_;
};

// The process's slot, `hook_app_handle`: the hook procedure reaches the windows, the event bus
// and the main thread through it.
HookAppHandleSlot& hook_app_handle();

} // namespace zentrivo
