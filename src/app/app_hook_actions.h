#pragma once

#include <string_view>

#include "app/app_handle.h"
#include "hook/hook_actions.h"

namespace zentrivo {

// The program's side of the key processing, run on the hook thread with the handle the hook was
// started with. Every error is ignored: a key event is consumed or passed on whatever happens
// here.

// Esc: releases a button held by a drag, stops capturing, and hides the overlay on the main
// thread without waiting, in the same order as the cancel command.
void hook_cancel_overlay(AppHandle app) noexcept;
// Backspace while hidden: `overlay-control` "back", but only to a visible overlay window.
void hook_send_back(AppHandle app) noexcept;
// A recognised Left Shift tap: shows the overlay on the main thread without waiting.
void hook_activate_overlay(AppHandle app) noexcept;
// Activation was switched off: releases a held button, stops capturing, and hides the overlay on
// the main thread without waiting.
void hook_emergency_switched_off(AppHandle app) noexcept;

class AppHookActions final : public HookActions {
public:
    explicit AppHookActions(AppHandle app) : app_(app) {}

    void emit_overlay_key(std::string_view payload_json) noexcept override;
    void send_back() noexcept override { hook_send_back(app_); }
    void cancel_overlay() noexcept override { hook_cancel_overlay(app_); }
    void activate_overlay() noexcept override { hook_activate_overlay(app_); }
    void emergency_switched_off() noexcept override { hook_emergency_switched_off(app_); }

private:
    AppHandle app_;
};

} // namespace zentrivo
