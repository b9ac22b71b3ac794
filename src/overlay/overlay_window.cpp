#include "overlay/overlay_window.h"

#include "config/config.h"
#include "core/page_contract.h"
#include "core/window_labels.h"
#include "overlay/monitor_placement.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {
namespace {

constexpr std::string_view OVERLAY = OVERLAY_WINDOW_LABEL;
constexpr std::string_view NULL_PAYLOAD = "null";

Status overlay_window_missing() {
    return failure("overlay window missing");
}

// The overlay must never take the focus from the application the user works in, and clicks and
// wheel input must pass through it to the windows beneath.
Status style_and_show(WindowShell& shell) {
    if (Status styled = shell.set_focusable(OVERLAY, false); !styled) {
        return styled;
    }
    if (Status styled = shell.set_ignore_cursor_events(OVERLAY, true); !styled) {
        return styled;
    }
    if (Status shown = shell.show(OVERLAY); !shown) {
        return shown;
    }
    // The Windows shell treats a refused raise whose last error code is 0 as a success; the
    // core only sees the outcome.
    return shell.raise_topmost_without_activation(OVERLAY);
}

} // namespace

void prepare_overlay_window(AppHandle app) {
    WindowShell& shell = app.shell();
    if (!shell.has_window(OVERLAY)) {
        return;
    }
    // Both steps only polish the first showing; the overlay works without them.
    (void)shell.disable_transitions(OVERLAY);
    (void)shell.hide(OVERLAY);
}

Status show_overlay(AppHandle app) {
    WindowShell& shell = app.shell();
    if (!shell.has_window(OVERLAY)) {
        return overlay_window_missing();
    }
    const Config config = load_config(app);
    if (Status placed = apply_placement_rule(app, OVERLAY, config.follow_pointer_monitor);
        !placed) {
        return placed;
    }
    if (Status shown = style_and_show(shell); !shown) {
        return shown;
    }
    app.set_overlay_active(true);
    return shell.emit(EVENT_OVERLAY_RESET, NULL_PAYLOAD);
}

Status hide_overlay(AppHandle app) {
    // Cleared before anything can fail, so the hook stops capturing keys whatever happens next.
    app.set_overlay_active(false);
    WindowShell& shell = app.shell();
    if (!shell.has_window(OVERLAY)) {
        return overlay_window_missing();
    }
    return shell.hide(OVERLAY);
}

Status cancel_overlay(AppHandle app) {
    release_held_button(app);
    return hide_overlay(app);
}

Status enter_free_cursor(AppHandle app) {
    if (Status shown = show_overlay(app); !shown) {
        return shown;
    }
    return app.shell().emit(EVENT_ENTER_FREE_CURSOR, NULL_PAYLOAD);
}

} // namespace zentrivo
