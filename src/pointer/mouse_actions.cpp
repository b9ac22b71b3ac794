#include "pointer/mouse_actions.h"

#include <array>
#include <span>

namespace zentrivo {
namespace {

struct ActionName {
    std::string_view text;
    MouseAction action;
};

#define ZENTRIVO_ACTION_NAME(action, name) ActionName{name, MouseAction::action},
constexpr ActionName ACTION_NAMES[] = {ZENTRIVO_MOUSE_ACTIONS(ZENTRIVO_ACTION_NAME)};
#undef ZENTRIVO_ACTION_NAME

struct ButtonEvent {
    MouseButton button;
    bool down;
};

constexpr ButtonEvent LEFT_DOWN = {MouseButton::left, true};
constexpr ButtonEvent LEFT_UP = {MouseButton::left, false};
constexpr std::array<ButtonEvent, 2> LEFT_CLICK = {LEFT_DOWN, LEFT_UP};
constexpr std::array<ButtonEvent, 2> RIGHT_CLICK = {
    {{MouseButton::right, true}, {MouseButton::right, false}}};
constexpr std::array<ButtonEvent, 4> DOUBLE_CLICK = {LEFT_DOWN, LEFT_UP, LEFT_DOWN, LEFT_UP};

// Button events carry no motion, so they act wherever the pointer is. The sequence stops at the
// first refused event: a press whose injection failed is never followed by its release.
Status send_buttons(MouseInputSink& sink, std::span<const ButtonEvent> events_in_order) {
    for (const ButtonEvent event : events_in_order) {
        Status sent = event.down ? sink.press(event.button) : sink.release(event.button);
        if (!sent) {
            return sent;
        }
    }
    return success();
}

Status press_and_hold(DragGuardedMouse mouse) {
    Status pressed = mouse.sink.press(MouseButton::left);
    if (pressed) {
        mouse.left_button_held.store(true);
    }
    return pressed;
}

// Sends the release for a held press. Only the caller whose exchange saw `true` gets here, so a
// press is released once however many threads ask. When the system refuses the release the
// button is still down, so the flag is raised again and the next way out tries once more.
Status release_if_held(DragGuardedMouse mouse) {
    if (!mouse.left_button_held.exchange(false)) {
        return success();
    }
    Status released = mouse.sink.release(MouseButton::left);
    if (!released) {
        mouse.left_button_held.store(true);
    }
    return released;
}

} // namespace

Status move_pointer_to(MouseInputSink& sink, std::int32_t x, std::int32_t y) {
    return sink.move_to({x, y});
}

Result<MouseAction> parse_mouse_action(std::string_view text) {
    for (const ActionName& name : ACTION_NAMES) {
        if (name.text == text) {
            return name.action;
        }
    }
    return failure("unknown mouse action");
}

Status perform_at_pointer(DragGuardedMouse mouse, MouseAction action) {
    switch (action) {
    case MouseAction::Left:
        return send_buttons(mouse.sink, LEFT_CLICK);
    case MouseAction::Right:
        return send_buttons(mouse.sink, RIGHT_CLICK);
    case MouseAction::Double:
        return send_buttons(mouse.sink, DOUBLE_CLICK);
    case MouseAction::Move:
        // The preview has already put the pointer on the target.
        return success();
    case MouseAction::Down:
        return press_and_hold(mouse);
    case MouseAction::Up:
        return release_if_held(mouse);
    }
    return success();
}

void release_held_button(DragGuardedMouse mouse) {
    // Callers are on their way out (cancel, exit, emergency switch) and have nobody to tell.
    (void)release_if_held(mouse);
}

} // namespace zentrivo
