#include "overlay/overlay_window.h"

#include "config/config.h"
#include "core/page_contract.h"
#include "core/window_labels.h"
#include "overlay/monitor_placement.h"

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

void prepare_overlay_window(WindowShell& shell) {
    if (!shell.has_window(OVERLAY)) {
        return;
    }
    // Both steps only polish the first showing; the overlay works without them.
    (void)shell.disable_transitions(OVERLAY);
    (void)shell.hide(OVERLAY);
}

Status show_overlay(const OverlayServices& overlay) {
    WindowShell& shell = overlay.shell;
    if (!shell.has_window(OVERLAY)) {
        return overlay_window_missing();
    }
    const Config config = load_config(overlay.files);
    if (Status placed = apply_placement_rule(overlay.displays, shell, overlay.overlay_placed,
                                             OVERLAY, config.follow_pointer_monitor);
        !placed) {
        return placed;
    }
    // Before the window shows, so that its first picture already has the layout's labels.
    if (Status announced = announce_key_labels(shell, overlay.key_labels); !announced) {
        return announced;
    }
    if (Status shown = style_and_show(shell); !shown) {
        return shown;
    }
    overlay.overlay_active.set(true);
    return shell.emit(EVENT_OVERLAY_RESET, NULL_PAYLOAD);
}

Status hide_overlay(WindowShell& shell, OverlayActiveFlag overlay_active) {
    // Cleared before anything can fail, so the hook stops capturing keys whatever happens next.
    overlay_active.set(false);
    if (!shell.has_window(OVERLAY)) {
        return overlay_window_missing();
    }
    return shell.hide(OVERLAY);
}

Status enter_free_cursor(const OverlayServices& overlay) {
    if (Status shown = show_overlay(overlay); !shown) {
        return shown;
    }
    return overlay.shell.emit(EVENT_ENTER_FREE_CURSOR, NULL_PAYLOAD);
}

} // namespace zentrivo
