// The installer users download, run for real: silent install, the installed program, an upgrade
// in place and the uninstaller. scripts/windows/test.sh runs this program in a Wine prefix of its
// own and names the installers in the environment:
//   ZENTRIVO_INSTALLER        the installer package.sh made, of version ZENTRIVO_VERSION
//   ZENTRIVO_OLDER_INSTALLER  the same program packaged as ZENTRIVO_OLDER_VERSION

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "platform/windows/win32_executable_path.h"
#include "platform/windows/win32_message_window.h"
#include "platform/windows/win32_text_encoding.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {
namespace {

namespace fs = std::filesystem;

// Opened only under HKEY_CURRENT_USER, as the install is for one user. Whether this key exists is
// how the tests decide that the program is installed.
constexpr const wchar_t* UNINSTALL_KEY =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zentrivo";
constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Names both the settings folder and the web cache folder, and is also the title of the window by
// which a running copy is found.
constexpr const wchar_t* IDENTIFIER = L"app.zentrivo.desktop";

// How a running copy ended when the installer or the uninstaller closed it: asked, it ends as its
// tray's Exit ends it (held button released, tray icon removed), with status 0; a copy that has not
// ended 5 seconds after the request is ended by force with status 1.
constexpr DWORD ENDED_ON_REQUEST = 0;
constexpr DWORD ENDED_BY_FORCE = 1;

// An unset variable comes back as an empty string, which SetUp treats as a missing setting.
std::wstring environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::wstring() : to_utf16(value);
}

// The shell allocates the string and the caller must free it, after a failed lookup too;
// CoTaskMemFree accepts null. A failed lookup gives an empty path.
fs::path known_folder(REFKNOWNFOLDERID id) {
    wchar_t* folder = nullptr;
    fs::path path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder))) {
        path = folder;
    }
    CoTaskMemFree(folder);
    return path;
}

fs::path expected_install_folder() {
    return known_folder(FOLDERID_LocalAppData) / L"Programs" / L"Zentrivo";
}
fs::path start_menu_shortcut() {
    return known_folder(FOLDERID_Programs) / L"Zentrivo.lnk";
}
fs::path settings_folder() {
    return known_folder(FOLDERID_RoamingAppData) / IDENTIFIER;
}
fs::path web_view_cache_folder() {
    return known_folder(FOLDERID_LocalAppData) / IDENTIFIER;
}

// Gives nothing when the key or value is missing, when the value is not a REG_SZ, or when it does
// not fit the buffer. The size goes in as bytes, not characters: 2048 characters are 4096 bytes.
// RegGetValueW makes sure that the string is terminated.
std::optional<std::wstring> registry_string(const wchar_t* key, const wchar_t* name) {
    wchar_t data[2048] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(data);
}

std::optional<DWORD> registry_number(const wchar_t* key, const wchar_t* name) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &data, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return data;
}

// Looks at the key alone, so an entry without any values still counts as installed.
bool uninstall_entry_exists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, UNINSTALL_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Takes the command line by value because CreateProcessW may write into the buffer it is given. No
// separate program name is passed, so the program is read from the start of the command line and a
// path with spaces must be in quotes. An empty handle means the process did not start.
UniqueKernelHandle start(std::wstring command_line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return {};
    }
    // Only the process is waited for, so the thread handle is closed at once; the returned object
    // takes over the process handle.
    CloseHandle(process.hThread);
    return UniqueKernelHandle(process.hProcess);
}

// No value means that the process had not ended within the limit, which some tests expect. The
// process is left running in that case.
std::optional<DWORD> wait_for_exit(const UniqueKernelHandle& process, DWORD milliseconds) {
    if (WaitForSingleObject(process.get(), milliseconds) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

// Failing to start and running past two minutes both give no value, so comparing the result with
// status 0 fails for either.
std::optional<DWORD> run(const std::wstring& command_line) {
    UniqueKernelHandle process = start(command_line);
    if (!process) {
        return std::nullopt;
    }
    return wait_for_exit(process, 120000);
}

// Checks the condition before the clock, so it is tested at least once, and a change during the
// last 100 ms sleep still counts. The steady clock keeps the limit unaffected by changes to the
// system time.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        Sleep(100);
    }
    return true;
}

// Message-only windows are found only by searching under HWND_MESSAGE. Class and title must both
// match; null means that no copy has its window up.
HWND running_copy_window() {
    return FindWindowExW(HWND_MESSAGE, nullptr, MessageWindow::CLASS_NAME, IDENTIFIER);
}

// A file that cannot be opened reads as empty text, so comparing it with expected settings fails.
// Binary mode here and in write_file keeps line ends as they are, so contents compare byte for
// byte.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The registry wants the size in bytes with the terminating null included: 10 characters give (10
// + 1) * 2 = 22 bytes.
void set_run_value(const std::wstring& data) {
    RegSetKeyValueW(HKEY_CURRENT_USER, RUN_KEY, L"Zentrivo", REG_SZ, data.c_str(),
                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

// The tests work on the real profile folders and registry of the current user, so two of them must
// not run at the same time. Each needs to begin with nothing installed.
class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(installer.empty() || older_installer.empty() || version.empty() ||
                     older_version.empty())
            << "set ZENTRIVO_INSTALLER, ZENTRIVO_VERSION, ZENTRIVO_OLDER_INSTALLER and "
               "ZENTRIVO_OLDER_VERSION";
        // A fatal failure here skips the test body but not TearDown, which then removes the
        // leftover installation, so the next test can start from a clean state.
        ASSERT_FALSE(uninstall_entry_exists()) << "an earlier test left Zentrivo installed";
        std::error_code ignored;
        // An uninstall keeps the settings by default, so they can outlast an earlier test. The
        // error_code overload does not throw, and a missing folder is no error.
        fs::remove_all(settings_folder(), ignored);
    }

    void TearDown() override {
        // A failed test must not leave its installation to the next one.
        if (uninstall_entry_exists()) {
            uninstall(L"");
        }
    }

    // A failed assertion returns from this helper only; the calling test goes on with its next
    // statement.
    static void install(const std::wstring& setup) {
        ASSERT_EQ(run(L"\"" + setup + L"\" /S"), DWORD{0});
        ASSERT_TRUE(uninstall_entry_exists());
    }

    // Runs the uninstaller the way Apps & features does. It hands the work to a copy of itself
    // in the temporary folder and ends at once; the copy is done when the entry and folder go.
    static void uninstall(const std::wstring& options) {
        // The registered command already ends in /S, so the options are appended after it and must
        // be empty or begin with a space, as in " /RemoveSettings".
        const auto command = registry_string(UNINSTALL_KEY, L"QuietUninstallString");
        ASSERT_TRUE(command);
        // Read before the uninstaller runs, because the entry that holds the folder is removed
        // along with the program.
        const fs::path folder = *registry_string(UNINSTALL_KEY, L"InstallLocation");
        ASSERT_EQ(run(*command + options), DWORD{0});
        EXPECT_TRUE(eventually([&] { return !uninstall_entry_exists() && !fs::exists(folder); },
                               std::chrono::seconds(120)))
            << "the uninstaller did not finish";
    }

    // Starts the installed program and waits until it owns the single-instance window.
    static UniqueKernelHandle start_installed_program() {
        const fs::path program = expected_install_folder() / L"zentrivo.exe";
        UniqueKernelHandle process = start(L"\"" + program.wstring() + L"\"");
        // ASSERT macros need a function returning void, so failures here are only recorded and the
        // handle is returned anyway. Callers must check it before they use it.
        EXPECT_TRUE(process) << "cannot start " << program.string();
        EXPECT_TRUE(
            eventually([] { return running_copy_window() != nullptr; }, std::chrono::seconds(60)))
            << "the installed program did not come up";
        return process;
    }

    // Read again for each test, as GoogleTest builds a new fixture object every time, before SetUp
    // checks them.
    const std::wstring installer = environment("ZENTRIVO_INSTALLER");
    const std::wstring older_installer = environment("ZENTRIVO_OLDER_INSTALLER");
    const std::wstring version = environment("ZENTRIVO_VERSION");
    const std::wstring older_version = environment("ZENTRIVO_OLDER_VERSION");
};

TEST_F(Installer, SilentInstallIsForTheUserAloneAndUninstallKeepsOnlyTheSettings) {
    install(installer);
    const fs::path folder = expected_install_folder();
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"InstallLocation"), folder.wstring());
    EXPECT_TRUE(fs::is_regular_file(folder / L"zentrivo.exe"));
    EXPECT_TRUE(fs::is_regular_file(start_menu_shortcut()));

    // The registered commands must carry the quotes themselves, since the path may contain spaces
    // and uninstall() runs the string as it stands.
    const std::wstring uninstaller = L"\"" + (folder / L"uninstall.exe").wstring() + L"\"";
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"DisplayName"), L"Zentrivo");
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"DisplayVersion"), version);
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"Publisher"), L"Zentrivo");
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"UninstallString"), uninstaller);
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"QuietUninstallString"), uninstaller + L" /S");
    EXPECT_EQ(registry_number(UNINSTALL_KEY, L"NoModify"), DWORD{1});
    EXPECT_EQ(registry_number(UNINSTALL_KEY, L"NoRepair"), DWORD{1});
    const auto icon = registry_string(UNINSTALL_KEY, L"DisplayIcon");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(fs::is_regular_file(*icon)) << to_utf8(*icon);
    // Kilobytes, covering at least the program itself.
    const auto size = registry_number(UNINSTALL_KEY, L"EstimatedSize");
    ASSERT_TRUE(size);
    // The division rounds down, so a program of 5,000,000 bytes needs an entry of at least 4882.
    EXPECT_GE(*size, fs::file_size(folder / L"zentrivo.exe") / 1024);

    // What the running program leaves behind: its settings, the sign-in entry, the web cache.
    write_file(settings_folder() / L"config.json", "{\"enabled\": true}\n");
    // The program is never started in this test; its traces are put in place by hand, so the
    // checks below depend on the uninstaller alone.
    set_run_value(L"\"" + (folder / L"zentrivo.exe").wstring() + L"\"");
    write_file(web_view_cache_folder() / L"WebView2" / L"cache.bin", "cache");

    uninstall(L"");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(start_menu_shortcut()));
    EXPECT_FALSE(uninstall_entry_exists());
    EXPECT_EQ(registry_string(RUN_KEY, L"Zentrivo"), std::nullopt);
    EXPECT_FALSE(fs::exists(web_view_cache_folder()));
    EXPECT_EQ(read_file(settings_folder() / L"config.json"), "{\"enabled\": true}\n");
}

TEST_F(Installer, InstalledProgramRunsOnceAndTheUninstallerEndsIt) {
    install(installer);
    UniqueKernelHandle first = start_installed_program();
    ASSERT_TRUE(first);

    UniqueKernelHandle second =
        start(L"\"" + (expected_install_folder() / L"zentrivo.exe").wstring() + L"\"");
    ASSERT_TRUE(second);
    EXPECT_EQ(wait_for_exit(second, 30000), DWORD{0}) << "the second start did not hand over";
    // Running out of time is the wanted result here: no exit code after half a second shows that
    // the first copy is still running.
    EXPECT_EQ(wait_for_exit(first, 500), std::nullopt) << "the first copy ended";

    uninstall(L"");
    // The handle opened at the start keeps the exit code readable after the process has gone, so
    // it tells a requested end from a forced one.
    EXPECT_EQ(wait_for_exit(first, 10000), ENDED_ON_REQUEST)
        << "the uninstaller left it running or did not ask it to quit";
    EXPECT_FALSE(fs::exists(expected_install_folder()));
}

TEST_F(Installer, TheUninstallerEndsACopyThatDoesNotAnswerTheRequest) {
    install(installer);
    // The probe is expected in the same folder as this test executable. It gets the identifier so
    // that its window is found as a running copy's would be.
    const fs::path probe =
        fs::path(running_executable_path()).parent_path() / L"zentrivo_single_instance_probe.exe";
    UniqueKernelHandle unresponsive =
        start(L"\"" + probe.wstring() + L"\" --unresponsive " + std::wstring(IDENTIFIER));
    ASSERT_TRUE(unresponsive) << "cannot start " << probe.string();
    // The window must be up before the uninstaller starts, or there would be no copy for it to
    // find and the forced end would not be tested.
    ASSERT_TRUE(
        eventually([] { return running_copy_window() != nullptr; }, std::chrono::seconds(60)));

    uninstall(L"");
    EXPECT_EQ(wait_for_exit(unresponsive, 30000), ENDED_BY_FORCE);
    EXPECT_FALSE(fs::exists(expected_install_folder()));
}

TEST_F(Installer, UpgradeInPlaceReplacesTheRunningProgramAndKeepsTheSettings) {
    install(older_installer);
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"DisplayVersion"), older_version);
    UniqueKernelHandle older = start_installed_program();
    ASSERT_TRUE(older);
    const std::string settings = "{\"activation_shortcut\": \"LeftShift\", \"enabled\": true}\n";
    // Written while the older copy runs, so the text must survive that copy's exit, the upgrade, a
    // run of the new version and its uninstall.
    write_file(settings_folder() / L"config.json", settings);

    // Installs over the older version with no uninstall in between. The entry must then show the
    // new version with the folder unchanged.
    install(installer);
    EXPECT_EQ(wait_for_exit(older, 10000), ENDED_ON_REQUEST)
        << "the installer left it running or did not ask it to quit";
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"DisplayVersion"), version);
    EXPECT_EQ(registry_string(UNINSTALL_KEY, L"InstallLocation"),
              expected_install_folder().wstring());
    EXPECT_EQ(read_file(settings_folder() / L"config.json"), settings);

    UniqueKernelHandle upgraded = start_installed_program();
    ASSERT_TRUE(upgraded);
    uninstall(L"");
    EXPECT_EQ(read_file(settings_folder() / L"config.json"), settings);
}

TEST_F(Installer, UninstallRemovesTheSettingsOnlyWhenAsked) {
    install(installer);
    write_file(settings_folder() / L"config.json", "{}\n");
    // The other tests uninstall without this option and expect the settings to remain; here the
    // whole folder has to go.
    uninstall(L" /RemoveSettings");
    EXPECT_FALSE(fs::exists(settings_folder()));
}

} // namespace
} // namespace zentrivo::windows
