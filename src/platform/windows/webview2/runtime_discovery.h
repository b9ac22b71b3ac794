#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/webview2/webview2_api.h"

namespace zentrivo::windows::webview2 {

// The release channels of the runtime, each recorded by the updater under its own product code,
// in the order the official loader tries them: the WebView2 Runtime itself, then the Beta, Dev and
// Canary builds of Microsoft Edge, which carry the same runtime. `folder` is where the channel's
// installer puts it below the standard base folder when it records only its version.
struct RuntimeChannel {
    std::string_view name;
    std::wstring_view product_code;
    std::wstring_view folder;
};
inline constexpr std::array<RuntimeChannel, 4> RUNTIME_CHANNELS{{
    {"stable", L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}", L"Microsoft\\EdgeWebView\\Application"},
    {"Beta", L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}", L"Microsoft\\Edge Beta\\Application"},
    {"Dev", L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}", L"Microsoft\\Edge Dev\\Application"},
    {"Canary", L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}", L"Microsoft\\Edge SxS\\Application"},
}};
// The keys under which the updater records a channel: its folder (EBWebView) and its version (pv).
std::wstring runtime_client_state_key(const RuntimeChannel& channel);
std::wstring runtime_clients_key(const RuntimeChannel& channel);
// Names a fixed-version runtime folder to use instead of the installed one; a relative folder is
// taken from the executable's folder.
inline constexpr std::wstring_view FIXED_RUNTIME_VARIABLE = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
// "1" turns the channel order round: Canary first, the WebView2 Runtime last (for testing a page
// against coming versions).
inline constexpr std::wstring_view CHANNEL_PREFERENCE_VARIABLE =
    L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE";

// A runtime version such as 131.0.2903.70: four numbers, compared in order.
struct RuntimeVersion {
    std::array<unsigned long, 4> parts{};
    auto operator<=>(const RuntimeVersion&) const = default;
    bool is_zero() const { return parts == std::array<unsigned long, 4>{}; }
    std::wstring text() const;
};

// nullopt unless `text` is exactly four dot-separated decimal numbers.
std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text);

// One runtime that can be started: its folder holds EBWebView\x64\EmbeddedBrowserWebView.dll.
struct RuntimeInstallation {
    std::filesystem::path folder;
    RuntimeVersion version;
    RuntimeKind kind = RUNTIME_INSTALLED;
    // Its index in RUNTIME_CHANNELS; a fixed folder has none.
    std::size_t channel = 0;
};

struct RuntimeSearch {
    // In the order to try them: the folder the variable names first, then the installed runtimes
    // channel by channel in the loader's order, each channel's newest first.
    std::vector<RuntimeInstallation> found;
    // One line for each place looked at that gave no usable runtime, saying why.
    std::vector<std::string> not_found;
};

// Looks where the runtime's installer records itself, for every channel: the EBWebView folder
// under ClientState and the pv version under Clients, each in the 32-bit view of
// HKEY_LOCAL_MACHINE (a per-machine install) and in HKEY_CURRENT_USER (a per-user install), and
// the folder that WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names. Version 0.0.0.0 (an uninstalled
// runtime) and folders without the runtime's DLL are passed over. Reads the environment afresh
// on every call, so a runtime installed or updated since the last search is found.
RuntimeSearch find_runtimes();

std::filesystem::path embedded_browser_dll(const std::filesystem::path& runtime_folder);

} // namespace zentrivo::windows::webview2
