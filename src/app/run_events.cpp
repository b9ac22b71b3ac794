#include "app/run_events.h"

#include "pointer/mouse_actions.h"

namespace zentrivo {

void on_run_event(AppHandle app, RunEvent event) {
    switch (event) {
    case RunEvent::exit_requested:
    case RunEvent::exit:
        // Whatever ends the process, a left button pressed by a "down" action is released.
        release_held_button(app);
        break;
    case RunEvent::other:
        break;
    }
}

} // namespace zentrivo
