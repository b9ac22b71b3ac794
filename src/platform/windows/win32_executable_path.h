#pragma once

#include <string>

namespace zentrivo::windows {

// The full path of the running executable, however long. Empty with the last error set when the
// system cannot give it.
std::wstring running_executable_path();

} // namespace zentrivo::windows
