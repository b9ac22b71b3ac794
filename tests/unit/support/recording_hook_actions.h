#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "hook/hook_actions.h"

namespace zentrivo::testing {

// Records what the key processing asked for, in order. Like the program's actions, cancelling
// and switching activation off stop the capture at once.
class RecordingHookActions final : public HookActions {
public:
    explicit RecordingHookActions(AppState& flags) : flags_(flags) {}

    void emit_overlay_key(std::string_view payload_json) noexcept override {
        calls.push_back("emit " + std::string(payload_json));
    }
    void send_back() noexcept override { calls.emplace_back("back"); }
    void cancel_overlay() noexcept override {
        calls.emplace_back("cancel");
        flags_.overlay_active = false;
    }
    void activate_overlay() noexcept override { calls.emplace_back("activate"); }
    void emergency_switched_off() noexcept override {
        calls.emplace_back("emergency off");
        flags_.overlay_active = false;
    }

    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;

private:
    AppState& flags_;
};

} // namespace zentrivo::testing
