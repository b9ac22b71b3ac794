#pragma once
// The settings record, its defaults and its file.

#include <cstdint>
#include <filesystem>
#include <string>

#include "config/config_fields.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace zentrivo {

// Every user setting, one member per entry of ZENTRIVO_CONFIG_FIELDS, in its order and with its
// default.
struct Config {
#define ZENTRIVO_DECLARE_CONFIG_FIELD(type, name, default_value, ...) type name = default_value;
    ZENTRIVO_CONFIG_FIELDS(ZENTRIVO_DECLARE_CONFIG_FIELD)
#undef ZENTRIVO_DECLARE_CONFIG_FIELD

    friend bool operator==(const Config&, const Config&) = default;
};

Config default_config();
// The roaming application-data folder, then "app.zentrivo.desktop", then "config.json".
Result<std::filesystem::path> config_path(FileSystem& files);
// Never fails: anything wrong with the file gives the defaults.
Config load_config(FileSystem& files);
// Creates the folder, then replaces the file's whole content atomically with the indented form.
Status write_config(FileSystem& files, const Config& config);

} // namespace zentrivo
