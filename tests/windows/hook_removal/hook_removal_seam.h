#pragma once

#include <windows.h>

namespace zentrivo::windows::testing {

// The message-only window by which a test drives the test build's seam, and what it answers.
inline constexpr const wchar_t* HOOK_REMOVAL_SEAM_CLASS = L"ZentrivoTestHookRemovalSeam";
// Removes the program's hook behind its back, as Windows does after a time-out; answers whether
// the hook was there to remove.
inline constexpr UINT SEAM_REMOVE_HOOK = WM_APP + 1;
// Answers how many times the program installed its hook again.
inline constexpr UINT SEAM_READ_RENEWALS = WM_APP + 2;

} // namespace zentrivo::windows::testing
