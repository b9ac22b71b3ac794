/*
 * Keeps one application handle for the whole process; a mutex guards filling and reading, and
 * readers get their own copy or nullopt.
 */
#include "app/hook_app_handle.h"

namespace zentrivo {

bool HookAppHandleSlot::fill_once(AppHandle app) {
    std::lock_guard lock(mutex_);
    if (handle_) {
        return false;
    }
    handle_ = app;
    return true;
}

std::optional<AppHandle> HookAppHandleSlot::get() const {
    std::lock_guard lock(mutex_);
    return handle_;
}

HookAppHandleSlot& hook_app_handle() {
    static HookAppHandleSlot slot;
    return slot;
}

} // namespace zentrivo
