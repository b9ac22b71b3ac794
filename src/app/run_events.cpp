#include "app/run_events.h"

#include "pointer/mouse_actions.h"

namespace zentrivo {

void on_run_event(AppHandle app, RunEvent event) {
    // Whatever ends the process, a left button the program pressed for a drag is released first.
    // The release happens at most once, so the second exit event finds nothing left to do.
    if (event == RunEvent::exit_requested || event == RunEvent::exit) {
        release_held_button(app);
    }
}

} // namespace zentrivo
