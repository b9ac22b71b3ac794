/*
 * Releases any held button before hiding; the returned status is that of the hide.
 */
#include "app/overlay_cancel.h"

#include "overlay/overlay_window.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {

Status cancel_overlay(AppHandle app) {
    release_held_button(app.drag_guarded_mouse());
    return hide_overlay(app.shell(), app.overlay_active());
}

} // namespace zentrivo
