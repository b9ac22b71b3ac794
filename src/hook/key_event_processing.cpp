#include "hook/key_event_processing.h"

#include <optional>

#include "hook/left_shift_tap.h"
#include "hook/overlay_key_payload.h"
#include "hook/virtual_keys.h"

namespace zentrivo {

namespace {

namespace vk = virtual_key;

// One event as the steps below see it, after the held-key set has counted it.
struct CountedEvent {
    std::uint32_t key;
    bool press;
    bool release;
    // A press of a key that was not yet held; false for auto-repeats and releases.
    bool fresh;
};

CountedEvent count_event(HookState& state, KeyMessage message, std::uint32_t key) noexcept {
    CountedEvent event{key, message == KeyMessage::press, message == KeyMessage::release, false};
    if (event.press) {
        event.fresh = state.pressed_keys.insert(key);
    } else if (event.release) {
        state.pressed_keys.erase(key);
    }
    return event;
}

// Only the left and right codes count; the generic Shift, Ctrl and Alt codes that some sources
// send besides them would otherwise confuse which side is still held.
void track_modifiers(HookState& state, const CountedEvent& event) noexcept {
    if (!event.press && !event.release) {
        return;
    }
    switch (event.key) {
    case vk::left_shift:
    case vk::right_shift:
        state.shift_down = event.press;
        break;
    case vk::left_ctrl:
    case vk::right_ctrl:
        state.ctrl_down = event.press;
        break;
    case vk::left_alt:
    case vk::right_alt:
        state.alt_down = event.press;
        break;
    default:
        break;
    }
}

// Flips the switch with a read-modify-write so no concurrent writer's change is lost; answers
// the new value.
bool flip_emergency_disabled(HookFlags flags) noexcept {
    bool previous = flags.emergency_disabled.load();
    while (!flags.emergency_disabled.compare_exchange_weak(previous, !previous)) {
    }
    return !previous;
}

// The emergency toggle. Answers a decision when Pause is settled here, none when the event goes
// on like any other key (a plain Pause press, or an auto-repeat while the toggle is latched).
std::optional<KeyDecision> handle_pause(HookState& state, HookEnvironment environment,
                                        const CountedEvent& event) noexcept {
    if (event.press && !state.pause_latched && state.ctrl_down && state.alt_down) {
        state.pause_latched = true;
        if (flip_emergency_disabled(environment.flags)) {
            environment.actions.emergency_switched_off();
        }
        return KeyDecision::consume;
    }
    if (event.release) {
        state.pause_latched = false;
        return KeyDecision::consume;
    }
    return std::nullopt;
}

void emit_overlay_key(const HookState& state, HookActions& actions, std::string_view name,
                      bool down) noexcept {
    const OverlayKeyJson payload({name, down, state.ctrl_down, state.alt_down, state.shift_down});
    actions.emit_overlay_key(payload.text());
}

// While the overlay is shown its keys go to the page and never to the focused application.
KeyDecision capture(HookState& state, HookEnvironment environment,
                    const CountedEvent& event) noexcept {
    if (event.key == vk::escape) {
        if (event.fresh) {
            environment.actions.cancel_overlay();
        }
        // Esc is no longer held, whichever mode saw its press.
        if (event.release) {
            state.escape_down = false;
        }
        return KeyDecision::consume;
    }
    if (vk::is_sided_modifier(event.key)) {
        return KeyDecision::consume;
    }
    if (const auto name = overlay_key_name(event.key)) {
        if (event.fresh || event.release) {
            emit_overlay_key(state, environment.actions, *name, event.fresh);
        }
        if (event.release && event.key == vk::backspace) {
            state.backspace_down = false;
        }
        return KeyDecision::consume;
    }
    if (event.press) {
        spoil_pending_left_shift(state);
    }
    return KeyDecision::pass;
}

// Handles the first press of a latched key (Esc, Backspace) with `on_first_press`; its
// auto-repeats spoil a pending tap like any other key.
template <class Action>
void latched_key(HookState& state, bool& latch, const CountedEvent& event,
                 Action on_first_press) noexcept {
    if (event.press) {
        if (!latch) {
            latch = true;
            on_first_press();
        } else {
            spoil_pending_left_shift(state);
        }
    } else if (event.release) {
        latch = false;
    }
}

// While the overlay is hidden every key reaches the applications.
KeyDecision pass_through(HookState& state, HookEnvironment environment, const CountedEvent& event,
                         Milliseconds now) noexcept {
    HookActions& actions = environment.actions;
    switch (event.key) {
    case vk::backspace:
        latched_key(state, state.backspace_down, event, [&] { actions.send_back(); });
        break;
    case vk::escape:
        latched_key(state, state.escape_down, event, [&] { actions.cancel_overlay(); });
        break;
    case vk::left_shift:
        if (event.press) {
            left_shift_pressed(state, now);
        } else if (event.release && left_shift_released(state, environment.flags, now)) {
            actions.activate_overlay();
        }
        break;
    default:
        if (event.press) {
            spoil_pending_left_shift(state);
        }
        break;
    }
    return KeyDecision::pass;
}

} // namespace

KeyDecision decide_key_event(HookState& state, HookEnvironment environment, KeyMessage message,
                             std::uint32_t virtual_key, Milliseconds now) noexcept {
    const CountedEvent event = count_event(state, message, virtual_key);
    track_modifiers(state, event);
    if (virtual_key == vk::pause) {
        if (const auto decision = handle_pause(state, environment, event)) {
            return *decision;
        }
    }
    if (environment.flags.overlay_active.load()) {
        return capture(state, environment, event);
    }
    return pass_through(state, environment, event, now);
}

} // namespace zentrivo
