#pragma once

// What the WebView2 runtime requires of a program that creates an environment, as Microsoft
// documents it, in one table the stand-in checks every creation against. A real runtime refuses a
// call that breaks a row with the row's HRESULT; so does the stand-in, and it records which row,
// so that a test sees the program keep every one.

#include <optional>
#include <string>

#include <windows.h>

#include "platform/windows/webview2/webview2_api.h"

namespace standin {

struct EnvironmentCall {
    PCWSTR user_data_folder;
    zentrivo::windows::webview2::ICoreWebView2EnvironmentOptions* options;
    // The version of the runtime being asked, four dot-separated numbers.
    std::wstring runtime_version;
};

struct Refusal {
    HRESULT result;
    // The row that was broken and what the call gave, for the record.
    std::string reason;
};

// The first row of the table that `call` breaks, in the table's order; nullopt when it keeps all.
// Asks the options object for each newer options interface on the way, as the runtime does.
std::optional<Refusal> broken_precondition(const EnvironmentCall& call);

} // namespace standin
