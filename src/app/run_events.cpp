#include "app/run_events.h"

namespace zentrivo {

void on_run_event(AppHandle, RunEvent event) {
    switch (event) {
    case RunEvent::exit_requested:
    case RunEvent::exit:
        // The release of a left button held by a drag joins here with the pointer actions.
        break;
    case RunEvent::other:
        break;
    }
}

} // namespace zentrivo
