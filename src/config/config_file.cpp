/*
 * Finds, loads and stores the settings file. Loading and storing share one path function, so they
 * cannot disagree about the location, but they treat failure differently: loading falls back to
 * the defaults, storing returns the error of the step that failed.
 */
#include <string>

#include "config/config.h"
#include "config/config_reader.h"
#include "config/config_writer.h"
#include "core/product_identity.h"

namespace zentrivo {

Config default_config() {
    return Config{};
}

Result<std::filesystem::path> config_path(FileSystem& files) {
    const Result<std::filesystem::path> folder = files.roaming_app_data();
    if (!folder) {
        return folder.status();
    }
    return *folder / std::string(APP_IDENTIFIER) / "config.json";
}

Config load_config(FileSystem& files) {
    const Result<std::filesystem::path> path = config_path(files);
    if (!path) {
        return default_config();
    }
    const Result<std::string> text = files.read_file(*path);
    if (!text) {
        return default_config();
    }
    // One bad member discards the whole file: a text_size written as "14" in quotes also resets a
    // valid base_speed to 7.0.
    return parse_config_file_text(*text).value_or(default_config());
}

Status write_config(FileSystem& files, const Config& config) {
    const Result<std::filesystem::path> path = config_path(files);
    if (!path) {
        return path.status();
    }
    if (Status created = files.create_directories(path->parent_path()); !created) {
        return created;
    }
    // The text is complete before the file is touched, so a failure here leaves the old settings
    // as they were.
    const Result<std::string> text = config_file_text(config);
    if (!text) {
        return text.status();
    }
    return files.write_file_atomically(*path, *text);
}

} // namespace zentrivo
