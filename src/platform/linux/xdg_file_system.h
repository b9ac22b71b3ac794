#pragma once

#include <optional>

#include "platform/file_system.h"

namespace zentrivo::linux_desktop {

// Files through POSIX calls; the roaming application-data folder is the XDG configuration home.
class XdgFileSystem final : public FileSystem {
public:
    Result<std::filesystem::path> roaming_app_data() override;
    Result<std::string> read_file(const std::filesystem::path& path) override;
    Status create_directories(const std::filesystem::path& path) override;
    Status write_file_atomically(const std::filesystem::path& path,
                                 const std::string& content) override;
};

// $XDG_CONFIG_HOME when it is an absolute path (the XDG rule ignores relative ones), else
// ~/.config. Fails when neither the variable nor a home folder is known.
Result<std::filesystem::path> xdg_config_home();

} // namespace zentrivo::linux_desktop
