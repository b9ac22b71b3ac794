#pragma once

#include <filesystem>
#include <string>

#include "platform/status.h"

namespace zentrivo {

// Files and the known folders. Failures carry the operating system's text in the
// "<description> (os error <code>)" form.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The user's roaming application-data folder; fails with the path service's text.
    virtual Result<std::filesystem::path> roaming_app_data() = 0;
    virtual Result<std::string> read_file(const std::filesystem::path& path) = 0;
    virtual Status create_directories(const std::filesystem::path& path) = 0;
    // Replaces the whole file so that a failure part-way (full disk, crash) leaves the previous
    // content intact: a temporary file in the same folder, flushed, then renamed over the target.
    // Temporary files that interrupted earlier writes of the same target left behind (their
    // writer no longer runs) are removed on the way; no other file is touched.
    virtual Status write_file_atomically(const std::filesystem::path& path,
                                         const std::string& content) = 0;
};

} // namespace zentrivo
