/*
 * Supplies the fixed description of the program that the host is started with: its identity, its
 * two windows and the function that answers page requests. The window labels set here are the keys
 * by which other code later finds, shows or hides a window.
 */
#include "app/window_definitions.h"

#include "app/embedded_resources.h"
#include "app/page_bundle.h"

namespace zentrivo {

WindowDefinition settings_window_definition() {
    WindowDefinition window;
    window.label = std::string(SETTINGS_WINDOW_LABEL);
    window.title = "Zentrivo Settings";
    window.inner_size = {960, 680};
    // The window opens at 960 by 680, so it can be made at most 200 narrower and 120 lower.
    window.min_inner_size = Size{760, 560};
    window.visible = true;
    window.centered = true;
    window.focused = true;
    window.focusable = true;
    window.decorations = true;
    return window;
}

WindowDefinition overlay_window_definition() {
    WindowDefinition window;
    window.label = std::string(OVERLAY_WINDOW_LABEL);
    window.title = "Zentrivo Overlay";
    window.inner_size = {800, 600};
    // Starts hidden and without focus, so creating it at start does not interrupt the user's work.
    window.visible = false;
    window.centered = false;
    window.focused = false;
    window.focusable = false;
    window.decorations = false;
    window.transparent = true;
    // The last component, alpha, is 0, so the background adds no colour of its own.
    window.background = Rgba{0, 0, 0, 0};
    window.always_on_top = true;
    window.skip_taskbar = true;
    window.paints_natively = true;
    return window;
}

ShellConfig embedded_shell_config() {
    ShellConfig config;
    config.product_name = std::string(PRODUCT_NAME);
    config.version = std::string(PRODUCT_VERSION);
    config.identifier = std::string(APP_IDENTIFIER);
    config.windows = {settings_window_definition(), overlay_window_definition()};
    config.serve_page_asset = serve_page_asset;
    config.default_window_icon_rgba = DEFAULT_WINDOW_ICON_RGBA;
    return config;
}

} // namespace zentrivo
