#include "app/run_events.h"

#include "pointer/mouse_actions.h"

namespace zentrivo {

void on_run_event(AppHandle app, RunEvent event) {
    switch (event) {
    case RunEvent::exit_requested:
    case RunEvent::exit:
        // A drag started by a "down" action never outlives the process.
        release_held_button(app.drag_guarded_mouse());
        break;
    case RunEvent::other:
        break;
    }
}

} // namespace zentrivo
