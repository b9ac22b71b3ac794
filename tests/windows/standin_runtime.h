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
// the object goes, so no test sees another's runtime.
class StandInInstallation {
public:
    StandInInstallation();
    ~StandInInstallation();
    StandInInstallation(const StandInInstallation&) = delete;
    StandInInstallation& operator=(const StandInInstallation&) = delete;

    // A runtime folder under this test's own folder, with the stand-in DLL in it unless `with_dll`
    // is false.
    std::filesystem::path install(const std::wstring& name, bool with_dll = true);
    // The EBWebView value under ClientState, in HKLM's 32-bit view (machine) or HKCU.
    void register_folder(bool machine, const std::filesystem::path& folder);
    // The pv value under Clients; with `install_standard_folder` the stand-in is put into the
    // standard folder for that version.
    void register_version(bool machine, const std::wstring& version, bool install_standard_folder);
    void set_fixed_folder(const std::filesystem::path& folder);

    const std::filesystem::path& root() const { return root_; }

private:
    void clear_registry();
    std::filesystem::path root_;
    std::vector<std::filesystem::path> standard_folders_;
};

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
