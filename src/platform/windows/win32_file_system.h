#pragma once

#include "platform/file_system.h"

namespace zentrivo::windows {

// Files through the Win32 file API, so that every failure carries the system's own error code.
class Win32FileSystem final : public FileSystem {
public:
    Result<std::filesystem::path> roaming_app_data() override;
    Result<std::string> read_file(const std::filesystem::path& path) override;
    Status create_directories(const std::filesystem::path& path) override;
    Status write_file_atomically(const std::filesystem::path& path,
                                 const std::string& content) override;
};

} // namespace zentrivo::windows
