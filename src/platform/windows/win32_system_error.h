#pragma once

#include <cstdint>
#include <string>

namespace zentrivo::windows {

// The system's own message for a Win32 error code, as FormatMessageW gives it (UTF-8, trailing
// line break included); empty when the system has no message for the code.
std::string system_message(std::uint32_t code);

// The message with trailing white space removed, the way error texts show it.
std::string trimmed_system_message(std::uint32_t code);

// "<trimmed message> (os error <code>)"; the core's form for every operating-system failure.
std::string os_error_description(std::uint32_t code);

// The same for the calling thread's last error.
std::string last_os_error_description();

} // namespace zentrivo::windows
