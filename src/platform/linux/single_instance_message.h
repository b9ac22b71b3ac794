#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace zentrivo::linux_desktop {

// The single-instance channel's one message, spoken by the program's later copies and by
// zentrivo-activate alike (so it has two writers, and the tests pin its bytes): the working
// folder, then each argument, separated by NUL bytes, sent through the running copy's socket,
// which answers one byte once it has read it all.
struct Handover {
    std::string working_directory;
    std::vector<std::string> arguments;
};

std::string encode_handover(const Handover& handover);
Handover parse_handover(std::string_view data);

// "<folder>/<identifier>.socket" and "<folder>/<identifier>.lock".
std::filesystem::path handover_socket_path(const std::filesystem::path& folder,
                                           std::string_view identifier);
std::filesystem::path handover_lock_path(const std::filesystem::path& folder,
                                         std::string_view identifier);

// Sends `message` and waits for the answer; while nothing listens yet, tries again until
// `patience` has passed. True once the running copy answered.
bool send_handover(const std::filesystem::path& socket_path, const std::string& message,
                   std::chrono::milliseconds patience);

// $XDG_RUNTIME_DIR, or when unset a private folder of this user under the temporary folder,
// created with mode 0700 and refused when anyone else owns it or may enter it.
Result<std::filesystem::path> runtime_folder();

} // namespace zentrivo::linux_desktop
