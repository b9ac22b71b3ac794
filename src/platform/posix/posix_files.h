#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/status.h"

namespace zentrivo::posix {

// "<strerror text> (os error <errno>)"
std::string errno_text(int error_number);

Result<std::string> read_whole_file(const std::filesystem::path& path);
Status create_directories(const std::filesystem::path& path);
// Temporary file beside the target, written, fsync'd, renamed over the target, folder fsync'd.
// Temporary files of the same target left by writers that no longer run are removed first.
Status write_file_atomically(const std::filesystem::path& path, const std::string& content);

// The same two operations for callers that put the system's reason into a sentence of their own:
// the error, empty on success.
std::error_code create_directories_error(const std::filesystem::path& path);
std::error_code write_file_atomically_error(const std::filesystem::path& path,
                                            const std::string& content);

} // namespace zentrivo::posix
