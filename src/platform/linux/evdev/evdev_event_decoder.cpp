/*
 * Translates one device's raw events into inputs for the hook, appended to the caller's list. Keys
 * and buttons are reported as soon as they are decoded, while wheel steps are summed and reported
 * when SYN_REPORT closes the packet. `held_` records what is down; it filters stray repeats and
 * tells which releases to make up after lost events or when the device ends. Events must be passed
 * in the order they were read, because packets and held keys are tracked from one call to the
 * next.
 */
#include "platform/linux/evdev/evdev_event_decoder.h"

#include <algorithm>
#include <cstdlib>

#include "platform/linux/evdev/evdev_key_codes.h"

namespace zentrivo::linux_desktop {
namespace {

constexpr std::int32_t UNITS_PER_NOTCH = 120;
// One turn is enough to spoil a tap; a burst beyond this is a runaway device, not a hand.
constexpr std::int32_t MOST_TURNS_PER_PACKET = 16;
constexpr std::size_t VERTICAL = 0;
constexpr std::size_t HORIZONTAL = 1;

ObservedInput key_input(std::int64_t time_us, KeyMessage message, std::uint32_t code) {
    ObservedInput input;
    input.time_us = time_us;
    input.kind = ObservedInput::Kind::key;
    input.key_message = message;
    input.virtual_key = evdev_key_virtual_key(code);
    return input;
}

ObservedInput mouse_input(std::int64_t time_us, MouseMessage message) {
    ObservedInput input;
    input.time_us = time_us;
    input.kind = ObservedInput::Kind::mouse;
    input.mouse_message = message;
    return input;
}

ObservedInput lost_input(std::int64_t time_us) {
    ObservedInput input;
    input.time_us = time_us;
    input.kind = ObservedInput::Kind::input_lost;
    return input;
}

} // namespace

std::int64_t evdev_event_time_us(const input_event& event) {
    // The seconds are widened before multiplying, so the product is 64-bit: 3 s and 250000 us give
    // 3250000.
    return static_cast<std::int64_t>(event.input_event_sec) * 1'000'000 +
           static_cast<std::int64_t>(event.input_event_usec);
}

EvdevEventDecoder::EvdevEventDecoder(KeyStateReader read_key_state)
    : read_key_state_(std::move(read_key_state)) {}

void EvdevEventDecoder::decode(const input_event& event, std::vector<ObservedInput>& out) {
    const std::int64_t time_us = evdev_event_time_us(event);
    if (event.type == EV_SYN) {
        if (event.code == SYN_DROPPED) {
            dropping_ = true;
            // This clears the carried remainder as well as the steps counted so far, since lost
            // steps would make either sum wrong.
            wheels_ = {};
        } else if (event.code == SYN_REPORT) {
            if (dropping_) {
                // This report only marks the end of the gap. The packet it closes is not
                // evaluated; the held keys are compared with the kernel's instead.
                dropping_ = false;
                resynchronise(time_us, out);
            } else {
                end_packet(time_us, out);
            }
        }
        return;
    }
    if (dropping_) {
        return;
    }
    if (event.type == EV_KEY) {
        decode_key(event, out);
    } else if (event.type == EV_REL) {
        decode_wheel(event);
    }
}

void EvdevEventDecoder::decode_key(const input_event& event, std::vector<ObservedInput>& out) {
    const std::uint32_t code = event.code;
    // bitset::test throws on an index out of range, so such codes must stop here.
    if (code >= KEY_CNT) {
        return;
    }
    const std::int64_t time_us = evdev_event_time_us(event);
    const bool was_held = held_.test(code);
    // 1 is a press, 0 a release and 2 an auto-repeat; nothing else is defined.
    if (event.value == 2 && !was_held) {
        return;
    }
    if (event.value < 0 || event.value > 2) {
        return;
    }
    const bool pressed = event.value != 0;
    // Buttons are recorded here too, before the branch below, so that they can also be released
    // after a loss. A repeat sets a bit that is already set.
    held_.set(code, pressed);
    if (is_evdev_button(code)) {
        // Only keys repeat; a button's "repeat" would be a second press it never made.
        if (event.value == 2) {
            return;
        }
        // A button without a message reports nothing, though it still counts as held.
        if (const auto message = evdev_button_message(code, pressed)) {
            out.push_back(mouse_input(time_us, *message));
        }
        return;
    }
    out.push_back(key_input(time_us, pressed ? KeyMessage::press : KeyMessage::release, code));
}

// Only adds up the steps; a packet may carry several wheel events, and end_packet turns the sums
// into wheel turns.
void EvdevEventDecoder::decode_wheel(const input_event& event) {
    switch (event.code) {
    case REL_WHEEL:
        wheels_[VERTICAL].notches += event.value;
        break;
    case REL_HWHEEL:
        wheels_[HORIZONTAL].notches += event.value;
        break;
    case REL_WHEEL_HI_RES:
        wheels_[VERTICAL].high_resolution += event.value;
        wheels_[VERTICAL].high_resolution_seen = true;
        break;
    case REL_HWHEEL_HI_RES:
        wheels_[HORIZONTAL].high_resolution += event.value;
        wheels_[HORIZONTAL].high_resolution_seen = true;
        break;
    default:
        break;
    }
}

void EvdevEventDecoder::end_packet(std::int64_t time_us, std::vector<ObservedInput>& out) {
    for (WheelAxis& axis : wheels_) {
        // A wheel with fine steps reports both codes in the same packet, the classic one only
        // when a whole notch is complete. The fine one is counted, so a notch is one turn.
        std::int32_t turns = 0;
        if (axis.high_resolution_seen) {
            // A remainder of 90 plus 60 new units makes 150: one turn, 30 carried over. Division
            // truncates towards zero, so -150 gives one turn and carries -30, and a change of
            // direction first uses up the carried part.
            const std::int32_t total = axis.remainder + axis.high_resolution;
            turns = std::abs(total / UNITS_PER_NOTCH);
            axis.remainder = total % UNITS_PER_NOTCH;
        } else {
            turns = std::abs(axis.notches);
        }
        // Turns above the limit are discarded, not carried over: 20 notches in one packet give 16
        // turns.
        for (std::int32_t i = 0; i < std::min(turns, MOST_TURNS_PER_PACKET); ++i) {
            out.push_back(mouse_input(time_us, MouseMessage::wheel_turn));
        }
        // The packet's sums start again from zero; `remainder` is left alone because it belongs to
        // the next packet.
        axis.notches = 0;
        axis.high_resolution = 0;
        axis.high_resolution_seen = false;
    }
}

void EvdevEventDecoder::resynchronise(std::int64_t time_us, std::vector<ObservedInput>& out) {
    const std::optional<EvdevKeyBits> kernel_state =
        read_key_state_ ? read_key_state_() : std::nullopt;
    // Keys still held stay held; keys pressed while events were lost are not invented (their
    // releases are reported when they come).
    const EvdevKeyBits released = kernel_state ? held_ & ~*kernel_state : held_;
    // If A and Shift were held and the kernel now reports Shift and B, only A is released and B is
    // not added. When nothing was let go, the handler is not told of any loss.
    if (released.none()) {
        return;
    }
    // The loss goes out before the releases, so the handler knows about it when they arrive.
    out.push_back(lost_input(time_us));
    for (std::uint32_t code = 0; code < KEY_CNT; ++code) {
        if (released.test(code)) {
            release(code, time_us, out);
        }
    }
}

void EvdevEventDecoder::release_everything(std::int64_t time_us, std::vector<ObservedInput>& out) {
    wheels_ = {};
    dropping_ = false;
    if (held_.none()) {
        return;
    }
    // Same order as after dropped events: first the loss, then the releases by ascending code, all
    // with the same time.
    out.push_back(lost_input(time_us));
    for (std::uint32_t code = 0; code < KEY_CNT; ++code) {
        if (held_.test(code)) {
            release(code, time_us, out);
        }
    }
}

void EvdevEventDecoder::release(std::uint32_t code, std::int64_t time_us,
                                std::vector<ObservedInput>& out) {
    // The bit is cleared even if the button has no message, so nothing stays held after a release.
    held_.reset(code);
    if (is_evdev_button(code)) {
        if (const auto message = evdev_button_message(code, false)) {
            out.push_back(mouse_input(time_us, *message));
        }
        return;
    }
    out.push_back(key_input(time_us, KeyMessage::release, code));
}

} // namespace zentrivo::linux_desktop
