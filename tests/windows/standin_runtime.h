#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "standin_runtime/standin_control.h"

namespace zentrivo::windows::testing {

// The stand-in WebView2 runtime built beside the tests, and the places the program looks for an
// installed runtime: the updater's registry keys and the variable naming a fixed folder. A test
// installs copies of the stand-in where it wants them; everything it set up is removed again when
// the object goes, so no test sees another's runtime. The program keeps a runtime it started
// loaded for the rest of the process, so the object also unloads the stand-in: a test's runtime
// ends with the test, as a program's ends with its process.
class StandInInstallation {
public:
    StandInInstallation();
    ~StandInInstallation();
    StandInInstallation(const StandInInstallation&) = delete;
    StandInInstallation& operator=(const StandInInstallation&) = delete;

    // A runtime folder under this test's own folder, with the stand-in DLL in it unless `with_dll`
    // is false.
    std::filesystem::path install(const std::wstring& name, bool with_dll = true);
    // A runtime folder anywhere, with the stand-in DLL in it; removed when the object goes.
    std::filesystem::path install_at(const std::filesystem::path& folder);
    // The EBWebView value under ClientState of a channel (an index into RUNTIME_CHANNELS), in
    // HKLM's 32-bit view (machine) or HKCU.
    void register_folder(bool machine, const std::filesystem::path& folder,
                         std::size_t channel = 0);
    // The pv value under Clients; with `install_standard_folder` the stand-in is put into the
    // channel's standard folder for that version.
    void register_version(bool machine, const std::wstring& version, bool install_standard_folder,
                          std::size_t channel = 0);
    void set_fixed_folder(const std::filesystem::path& folder);
    // WEBVIEW2_RELEASE_CHANNEL_PREFERENCE; null removes it.
    void set_channel_preference(const wchar_t* value);

    const std::filesystem::path& root() const { return root_; }

private:
    void clear_registry();
    std::filesystem::path root_;
    std::vector<std::filesystem::path> outside_folders_;
};

// Gives back every reference to the loaded stand-in, as the end of the program's process would.
void unload_standin();
// The loaded stand-in's record, one call per line; empty when no stand-in is loaded.
std::vector<std::string> standin_record();
void standin_clear();
// The functions a test drives the loaded stand-in with.
template <class Function> Function standin_function(const char* name) {
    HMODULE module = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
// The lines of `record` that start with `prefix`.
std::vector<std::string> lines_starting(const std::vector<std::string>& record,
                                        const std::string& prefix);
// The index of the first line that contains `text`; -1 when none does.
int line_of(const std::vector<std::string>& record, const std::string& text);

} // namespace zentrivo::windows::testing
