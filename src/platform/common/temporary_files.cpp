/*
 * Builds temporary file names and reads the writer's process id back out of them. Both readers
 * strip the fixed text around the numbers, split the rest at its first separator and check both
 * halves, though only the process id is returned. They work on text alone and never ask whether
 * that process still runs.
 */
#include "platform/common/temporary_files.h"

#include <charconv>

namespace zentrivo {
namespace {

std::string prefix_of(std::string_view target_name) {
    return "." + std::string(target_name) + ".tmp-";
}

// A whole decimal number without sign or leading zero, as the writer prints it.
std::optional<std::uint64_t> decimal(std::string_view text) {
    // "0" passes but "007" does not, so each number has one accepted spelling.
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value beyond 64 bits sets the error, and "12a" stops the parse before the end.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string temporary_file_name(std::string_view target_name, std::uint64_t process_id,
                                std::uint64_t counter) {
    return prefix_of(target_name) + std::to_string(process_id) + "-" + std::to_string(counter);
}

std::optional<std::uint64_t> temporary_file_writer(std::string_view file_name,
                                                   std::string_view target_name) {
    const std::string prefix = prefix_of(target_name);
    if (target_name.empty() || !file_name.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::string_view rest = file_name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    // For "12-3" the writer is 12; "12-3-4" fails because "3-4" is no number.
    if (dash == std::string_view::npos || !decimal(rest.substr(dash + 1))) {
        return std::nullopt;
    }
    return decimal(rest.substr(0, dash));
}

std::optional<std::uint64_t> earlier_windows_temporary_file_writer(std::string_view file_name,
                                                                   std::string_view target_name) {
    const std::string prefix = std::string(target_name) + ".";
    constexpr std::string_view suffix = ".tmp";
    // The length check keeps prefix and suffix from sharing a dot: "a.tmp" has 5 characters, "a."
    // plus ".tmp" need 6, and the subtraction below would wrap.
    if (target_name.empty() || file_name.size() < prefix.size() + suffix.size() ||
        !file_name.starts_with(prefix) || !file_name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view middle =
        file_name.substr(prefix.size(), file_name.size() - prefix.size() - suffix.size());
    const std::size_t dot = middle.find('.');
    if (dot == std::string_view::npos || !decimal(middle.substr(dot + 1))) {
        return std::nullopt;
    }
    return decimal(middle.substr(0, dot));
}

} // namespace zentrivo
