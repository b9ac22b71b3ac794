#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/webview2/webview2_api.h"

namespace zentrivo::windows::webview2 {

// Where the updater records the Evergreen runtime, under its product code.
inline constexpr std::wstring_view RUNTIME_CLIENT_STATE_KEY =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr std::wstring_view RUNTIME_CLIENTS_KEY =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// Names a fixed-version runtime folder to use instead of the installed one.
inline constexpr std::wstring_view FIXED_RUNTIME_VARIABLE = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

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
};

struct RuntimeSearch {
    // In the order to try them: the folder the variable names first, then the installed runtimes
    // newest first.
    std::vector<RuntimeInstallation> found;
    // One line for each place looked at that gave no usable runtime, saying why.
    std::vector<std::string> not_found;
};

// Looks where the runtime's installer records itself: the EBWebView folder under ClientState and
// the pv version under Clients, each in the 32-bit view of HKEY_LOCAL_MACHINE (a per-machine
// install) and in HKEY_CURRENT_USER (a per-user install), and the folder that
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names. Version 0.0.0.0 (an uninstalled runtime) and folders
// without the runtime's DLL are passed over.
RuntimeSearch find_runtimes();

std::filesystem::path embedded_browser_dll(const std::filesystem::path& runtime_folder);

} // namespace zentrivo::windows::webview2
