#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentrivo {

// Names of the temporary files that an atomic replace writes beside its target, shared by every
// platform so that each recognises exactly its own leftovers: ".<target>.tmp-<process>-<n>".
std::string temporary_file_name(std::string_view target_name, std::uint64_t process_id,
                                std::uint64_t counter);

// The process that wrote `file_name`, when it is a temporary file of `target_name` in exactly the
// form above; nullopt for every other name.
std::optional<std::uint64_t> temporary_file_writer(std::string_view file_name,
                                                   std::string_view target_name);

// Earlier Windows builds named their temporary files "<target>.<process>.<n>.tmp". The process
// that wrote `file_name`, when it is such a leftover of `target_name`; nullopt for every other
// name.
std::optional<std::uint64_t> earlier_windows_temporary_file_writer(std::string_view file_name,
                                                                   std::string_view target_name);

} // namespace zentrivo
