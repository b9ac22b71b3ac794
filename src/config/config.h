#pragma once
// Owned by the settings work: the record, its defaults and its file. Declared here first so that
// every subsystem codes against the same names.

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/app_handle.h"
#include "platform/status.h"

namespace zentrivo {

struct Config {
    bool enabled = true;
    std::string activation_shortcut = "LeftShift";
    double grid_opacity = 0.55;
    std::string grid_line_color = "#ffffff";
    std::string text_color = "#ffffff";
    std::uint32_t text_size = 14;
    std::uint32_t target_preview_ms = 0;
    double base_speed = 7.0;
    double acceleration = 0.18;
    std::int32_t scroll_speed = 120;
    bool continuous_mode = false;
    bool follow_pointer_monitor = true;
    bool launch_at_startup = true;

    friend bool operator==(const Config&, const Config&) = default;
};

Config default_config();
Result<std::filesystem::path> config_path(AppHandle app);
// Never fails: anything wrong with the file gives the defaults.
Config load_config(AppHandle app);
Status write_config(AppHandle app, const Config& config);
// The start-up step that replaces the old default shortcut "Ctrl+Alt+Space" with "LeftShift" in
// `config` and stores the changed record; the start goes on with it whether or not it was stored.
void migrate_legacy_shortcut(AppHandle app, Config& config);

} // namespace zentrivo
