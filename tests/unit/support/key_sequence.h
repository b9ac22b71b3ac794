#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "hook/hook_state.h"
#include "hook/key_event_processing.h"
#include "unit/support/recording_hook_actions.h"

namespace zentrivo::testing {

// One key event and what the hook must decide for it.
struct KeyStep {
    KeyMessage message;
    std::uint32_t key;
    std::int64_t at_ms;
    KeyDecision expected;
};

inline KeyStep press(std::uint32_t key, std::int64_t at_ms, KeyDecision expected) {
    return {KeyMessage::press, key, at_ms, expected};
}
inline KeyStep release(std::uint32_t key, std::int64_t at_ms, KeyDecision expected) {
    return {KeyMessage::release, key, at_ms, expected};
}

inline constexpr KeyDecision passed = KeyDecision::pass;
inline constexpr KeyDecision consumed = KeyDecision::consume;

// Feeds key events to the processing as the hook thread would, with a recording of its calls.
class KeySequenceTest : public ::testing::Test {
protected:
    KeyDecision feed(KeyMessage message, std::uint32_t key, std::int64_t at_ms = 0) {
        return decide_key_event(state, {flags, actions}, message, key, Milliseconds(at_ms));
    }
    void run(const std::vector<KeyStep>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(feed(steps[i].message, steps[i].key, steps[i].at_ms), steps[i].expected);
        }
    }

    AppState flags;
    RecordingHookActions actions{flags};
    HookState state;
};

// The exact payload of one `overlay-key` emission as recorded.
inline std::string key_event(const std::string& key, bool down, bool ctrl = false, bool alt = false,
                             bool shift = false) {
    auto flag = [](bool value) { return value ? "true" : "false"; };
    return std::string("emit {\"key\":\"") + key + "\",\"down\":" + flag(down) +
           ",\"ctrl\":" + flag(ctrl) + ",\"alt\":" + flag(alt) + ",\"shift\":" + flag(shift) + "}";
}

} // namespace zentrivo::testing
