#pragma once

#include <string>
#include <string_view>

namespace zentrivo::windows {

// Windows speaks UTF-16, the core UTF-8. Ill-formed input (a lone surrogate in a path, bytes that
// are not UTF-8) never fails the conversion: each bad part becomes U+FFFD, so a path can always
// be shown even when it cannot be spelled exactly.
std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

} // namespace zentrivo::windows
