#include "pointer/mouse_actions.h"

#include <array>
#include <span>

namespace zentrivo {
namespace {

struct ActionName {
    std::string_view text;
    MouseAction action;
};

constexpr std::array<ActionName, 6> ACTION_NAMES = {{
    {"left", MouseAction::Left},
    {"right", MouseAction::Right},
    {"double", MouseAction::Double},
    {"move", MouseAction::Move},
    {"down", MouseAction::Down},
    {"up", MouseAction::Up},
}};

constexpr std::array<std::uint32_t, 2> LEFT_CLICK = {mouse_flags::left_down, mouse_flags::left_up};
constexpr std::array<std::uint32_t, 2> RIGHT_CLICK = {mouse_flags::right_down,
                                                      mouse_flags::right_up};
constexpr std::array<std::uint32_t, 4> DOUBLE_CLICK = {
    mouse_flags::left_down, mouse_flags::left_up, mouse_flags::left_down, mouse_flags::left_up};

// Button events carry no motion, so they act wherever the pointer is. The sequence stops at the
// first refused event: a press whose injection failed is never followed by its release.
Status send_buttons(MouseInputSink& sink, std::span<const std::uint32_t> flags_in_order) {
    for (const std::uint32_t flags : flags_in_order) {
        if (Status sent = send_mouse_input(sink, flags, 0, 0, 0); !sent) {
            return sent;
        }
    }
    return success();
}

Status press_and_hold(AppHandle app) {
    Status pressed = send_mouse_input(app.mouse(), mouse_flags::left_down, 0, 0, 0);
    if (pressed) {
        app.state().left_button_held.store(true);
    }
    return pressed;
}

// Sends the release for a held press. Only the caller whose exchange saw `true` gets here, so a
// press is released once however many threads ask. When the system refuses the release the
// button is still down, so the flag is raised again and the next way out tries once more.
Status release_if_held(AppHandle app) {
    if (!app.state().left_button_held.exchange(false)) {
        return success();
    }
    Status released = send_mouse_input(app.mouse(), mouse_flags::left_up, 0, 0, 0);
    if (!released) {
        app.state().left_button_held.store(true);
    }
    return released;
}

} // namespace

Result<MouseAction> parse_mouse_action(std::string_view text) {
    for (const ActionName& name : ACTION_NAMES) {
        if (name.text == text) {
            return name.action;
        }
    }
    return failure("unknown mouse action");
}

Status perform_at_pointer(AppHandle app, MouseAction action) {
    switch (action) {
    case MouseAction::Left:
        return send_buttons(app.mouse(), LEFT_CLICK);
    case MouseAction::Right:
        return send_buttons(app.mouse(), RIGHT_CLICK);
    case MouseAction::Double:
        return send_buttons(app.mouse(), DOUBLE_CLICK);
    case MouseAction::Move:
        // The preview has already put the pointer on the target.
        return success();
    case MouseAction::Down:
        return press_and_hold(app);
    case MouseAction::Up:
        return release_if_held(app);
    }
    return success();
}

void release_held_button(AppHandle app) {
    // Callers are on their way out (cancel, exit, emergency switch) and have nobody to tell.
    (void)release_if_held(app);
}

} // namespace zentrivo
