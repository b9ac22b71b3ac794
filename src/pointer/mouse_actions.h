#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/page_contract.h"
#include "platform/mouse_input.h"
#include "platform/status.h"

namespace zentrivo {

#define ZENTRIVO_MOUSE_ACTION_ENUMERATOR(action, name) action,
enum class MouseAction { ZENTRIVO_MOUSE_ACTIONS(ZENTRIVO_MOUSE_ACTION_ENUMERATOR) };
#undef ZENTRIVO_MOUSE_ACTION_ENUMERATOR

// The mouse as the actions drive it: the sink every event goes through, and the drag guard, the
// flag raised while a "down" action holds the left button. Cheap to copy; it owns neither.
struct DragGuardedMouse {
    MouseInputSink& sink;
    std::atomic<bool>& left_button_held;
};

// Puts the pointer on a pixel of the virtual desktop, where the grid preview aims.
Status move_pointer_to(MouseInputSink& sink, std::int32_t x, std::int32_t y);
Result<MouseAction> parse_mouse_action(std::string_view text);
Status perform_at_pointer(DragGuardedMouse mouse, MouseAction action);
// The drag guard: releases a left button that a "down" action holds, exactly once. Any thread.
void release_held_button(DragGuardedMouse mouse);

} // namespace zentrivo
