/*
 * Sets up a machine as the program's runtime discovery would find it, with a DLL that plays the
 * browser runtime, and reads back what that DLL recorded. An installation object puts copies of
 * the DLL into folders and points registry keys or environment variables at them, and its
 * destructor undoes this. Key names, variables and the DLL's place inside a folder come from the
 * discovery code itself, so both sides agree. The record functions reach the DLL through its
 * exports and find nothing until it has been loaded.
 */
#include "standin_runtime.h"

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/windows/webview2/runtime_discovery.h"
#include "platform/windows/win32_executable_path.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows::testing {
namespace {

// The DLL is expected in a standin_runtime folder beside the running test program, so the lookup
// does not depend on the working directory.
std::filesystem::path built_standin() {
    return std::filesystem::path(running_executable_path()).parent_path() / L"standin_runtime" /
           L"EmbeddedBrowserWebView.dll";
}

// Gives an empty path when the system does not know the folder.
std::filesystem::path known_folder(const KNOWNFOLDERID& id) {
    wchar_t* folder = nullptr;
    std::filesystem::path path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder))) {
        path = folder;
    }
    // The caller owns the returned string and frees it whether or not the call succeeded; freeing
    // null does nothing.
    CoTaskMemFree(folder);
    return path;
}

void set_value(bool machine, const std::wstring& key_path, const wchar_t* name,
               const std::wstring& text) {
    UniqueRegistryKey key;
    // Machine-wide keys are written in the 32-bit registry view even from a 64-bit process; user
    // keys need no such choice. clear_registry must use the same view, or it would miss what was
    // written here.
    const REGSAM view = machine ? KEY_WOW64_32KEY : 0;
    RegCreateKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key_path.c_str(), 0, nullptr,
                    0, KEY_SET_VALUE | view, nullptr, key.receive(), nullptr);
    // The size is in bytes and includes the terminating null: "131.0.2903.70" has 13 characters,
    // so 14 times 2 gives 28 bytes.
    RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Overwrites an existing copy, so installing into the same folder twice is allowed.
void install_dll(const std::filesystem::path& folder) {
    const std::filesystem::path target = webview2::embedded_browser_dll(folder);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(built_standin(), target,
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace

// Starts from a known state even if an earlier run ended without cleaning up: leftover files,
// registrations and both environment variables are removed before anything is installed.
StandInInstallation::StandInInstallation()
    : root_(std::filesystem::temp_directory_path() / L"zentrivo-standin") {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    std::filesystem::create_directories(root_);
    clear_registry();
    SetEnvironmentVariableW(std::wstring(webview2::FIXED_RUNTIME_VARIABLE).c_str(), nullptr);
    set_channel_preference(nullptr);
}

// The DLL is unloaded first, because Windows does not delete the file of a loaded module. Errors
// while removing folders are ignored, since a destructor must not throw.
StandInInstallation::~StandInInstallation() {
    unload_standin();
    clear_registry();
    SetEnvironmentVariableW(std::wstring(webview2::FIXED_RUNTIME_VARIABLE).c_str(), nullptr);
    set_channel_preference(nullptr);
    std::error_code ignored;
    for (const auto& folder : outside_folders_) {
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
}

void StandInInstallation::clear_registry() {
    for (const bool machine : {true, false}) {
        const HKEY root = machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        const REGSAM view = machine ? KEY_WOW64_32KEY : 0;
        for (const webview2::RuntimeChannel& channel : webview2::RUNTIME_CHANNELS) {
            for (const std::wstring& key : {webview2::runtime_client_state_key(channel),
                                            webview2::runtime_clients_key(channel)}) {
                // Removes the key together with its values. A key that does not exist only gives
                // an error code, which is of no interest here.
                RegDeleteKeyExW(root, key.c_str(), view, 0);
            }
        }
    }
}

// Creates a folder below the temporary root, which is removed as a whole at the end. Without the
// DLL it stands for a folder that is present but holds no runtime.
std::filesystem::path StandInInstallation::install(const std::wstring& name, bool with_dll) {
    const std::filesystem::path folder = root_ / name;
    std::filesystem::create_directories(folder);
    if (with_dll) {
        install_dll(folder);
    }
    return folder;
}

std::filesystem::path StandInInstallation::install_at(const std::filesystem::path& folder) {
    install_dll(folder);
    // Folders outside the root have to be remembered one by one, or the destructor would leave
    // them behind.
    outside_folders_.push_back(folder);
    return folder;
}

// Registers a folder directly, whereas register_version writes only a version and leaves the
// folder to be derived from it.
void StandInInstallation::register_folder(bool machine, const std::filesystem::path& folder,
                                          std::size_t channel) {
    set_value(machine, webview2::runtime_client_state_key(webview2::RUNTIME_CHANNELS[channel]),
              L"EBWebView", folder.native());
}

void StandInInstallation::register_version(bool machine, const std::wstring& version,
                                           bool install_standard_folder, std::size_t channel) {
    const webview2::RuntimeChannel& named = webview2::RUNTIME_CHANNELS[channel];
    set_value(machine, webview2::runtime_clients_key(named), L"pv", version);
    if (install_standard_folder) {
        // The standard place is the 32-bit program folder for the machine and the local
        // application data for a user, followed by the channel's folder and the version.
        install_at(known_folder(machine ? FOLDERID_ProgramFilesX86 : FOLDERID_LocalAppData) /
                   named.folder / version);
    }
}

void StandInInstallation::set_fixed_folder(const std::filesystem::path& folder) {
    SetEnvironmentVariableW(std::wstring(webview2::FIXED_RUNTIME_VARIABLE).c_str(), folder.c_str());
}

// Null removes the variable, which is how the constructor and destructor reset it.
void StandInInstallation::set_channel_preference(const wchar_t* value) {
    SetEnvironmentVariableW(std::wstring(webview2::CHANNEL_PREFERENCE_VARIABLE).c_str(), value);
}

// Releases one reference per round until the module is gone, as every LoadLibrary call adds one.
// GetModuleHandleW adds none itself. The limit of 1000 ends the loop for a module that is pinned
// and never unloads.
void unload_standin() {
    for (int reference = 0; reference < 1000; ++reference) {
        HMODULE module = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
        if (module == nullptr) {
            return;
        }
        FreeLibrary(module);
    }
}

// Returns the lines recorded so far, oldest first, or none while the runtime is not loaded.
std::vector<std::string> standin_record() {
    const auto record = standin_function<StandInRecordFunction>("StandInRecord");
    if (record == nullptr) {
        return {};
    }
    // The first call, without a buffer, only asks for the size. That size includes the terminating
    // null, which is cut off again after the second call.
    std::string text(record(nullptr, 0), '\0');
    record(text.data(), text.size());
    text.resize(text.size() - 1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // Steps past the newline, or to the end if there is none. For "a\nb\n" the starts are 0, 2
        // and 4, and 4 ends the loop, so the final newline adds no empty line.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

void standin_clear() {
    if (const auto clear = standin_function<StandInClearFunction>("StandInClear")) {
        clear();
    }
}

std::vector<std::string> lines_starting(const std::vector<std::string>& record,
                                        const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : record) {
        // Searching backwards from position 0 can match only at the very beginning of the line.
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Index of the first line that contains the text anywhere, or -1. Lines are in order of recording,
// so indexes can be compared to tell what came first.
int line_of(const std::vector<std::string>& record, const std::string& text) {
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (record[i].find(text) != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace zentrivo::windows::testing
