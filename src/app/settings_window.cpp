#include "app/settings_window.h"

#include "app/embedded_resources.h"
#include "app/window_definitions.h"

namespace zentrivo {
namespace {

// The definition the shell used at start, except that a window created later is placed where
// the system puts new windows instead of being centred.
WindowDefinition recreated_settings_window() {
    WindowDefinition definition = settings_window_definition();
    definition.centered = false;
    return definition;
}

} // namespace

Status open_settings_window(AppHandle app) {
    WindowShell& shell = app.shell();
    if (!shell.has_window(SETTINGS_WINDOW_LABEL)) {
        if (Status created = shell.create_window(recreated_settings_window()); !created) {
            return created;
        }
    }
    // Decoded on every request: the picture is small and nothing keeps it between requests.
    Result<Image> icon = app.platform().images.decode_png(TRAY_ICON_PNG);
    if (!icon) {
        return icon.status();
    }
    if (Status set = shell.set_icon(SETTINGS_WINDOW_LABEL, *icon); !set) {
        return set;
    }
    if (Status shown = shell.show(SETTINGS_WINDOW_LABEL); !shown) {
        return shown;
    }
    if (Status restored = shell.unminimize(SETTINGS_WINDOW_LABEL); !restored) {
        return restored;
    }
    return shell.set_focus(SETTINGS_WINDOW_LABEL);
}

void hide_settings_on_close(AppHandle app) {
    app.shell().set_close_handler(SETTINGS_WINDOW_LABEL, [app] {
        // A closed window records no shortcut. Its page says so as it loses the focus, but a page
        // released with its window (the Linux program keeps none while the window is hidden) has
        // no time to, and the Left Shift tap would stay off until the window was opened again.
        app.state().shortcut_recording.store(false);
        // Nobody is waiting for the outcome of a close request, so a failed hide has no one to
        // report to; the window then simply stays as it was.
        (void)app.shell().hide(SETTINGS_WINDOW_LABEL);
        return CloseDecision::refuse;
    });
}

} // namespace zentrivo
