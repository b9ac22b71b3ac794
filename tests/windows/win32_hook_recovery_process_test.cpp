// The whole program, as a test build with a hook-removal seam, finds its keyboard hook removed
// behind its back and installs it again; a Left Shift tap then opens the overlay, and no key the
// dead hook had seen go down stays held.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "hook_removal/hook_removal_seam.h"
#include "platform/windows/win32_unique_handle.h"
#include "test_window.h"

namespace zentrivo::windows {
namespace {

using testing::send_key;

UniqueKernelHandle start(const std::filesystem::path& program) {
    std::wstring command_line = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return {};
    }
    CloseHandle(process.hThread);
    return UniqueKernelHandle(process.hProcess);
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

HWND find_seam(DWORD process_id) {
    HWND window = nullptr;
    while ((window = FindWindowExW(HWND_MESSAGE, window, testing::HOOK_REMOVAL_SEAM_CLASS,
                                   nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process_id) {
            return window;
        }
    }
    return nullptr;
}

// Whether the process shows its overlay: the page window that lets clicks through.
bool shows_overlay(DWORD process_id) {
    struct Search {
        DWORD process_id;
        bool found;
    } search{process_id, false};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
            if (owner == wanted->process_id && IsWindowVisible(window) &&
                std::wstring(name) == L"ZentrivoPageWindow" && (ex_style & WS_EX_TRANSPARENT)) {
                wanted->found = true;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void tap_left_shift() {
    send_key(VK_LSHIFT, true);
    send_key(VK_LSHIFT, false);
}

TEST(HookRecoveryProcess, TheProgramInstallsARemovedHookAgainAndATapThenOpensTheOverlay) {
    UniqueKernelHandle program = start(ZENTRIVO_HOOK_REMOVAL_BUILD);
    ASSERT_TRUE(program);
    const DWORD process_id = GetProcessId(program.get());
    HWND seam = nullptr;
    ASSERT_TRUE(wait_until([&] { return (seam = find_seam(process_id)) != nullptr; },
                           std::chrono::seconds(30)));
    const auto renewals = [&] {
        return static_cast<unsigned>(SendMessageW(seam, testing::SEAM_READ_RENEWALS, 0, 0));
    };

    // The first hook works: a tap opens the overlay and Esc closes it.
    tap_left_shift();
    ASSERT_TRUE(wait_until([&] { return shows_overlay(process_id); }, std::chrono::seconds(10)));
    send_key(VK_ESCAPE, true);
    send_key(VK_ESCAPE, false);
    ASSERT_TRUE(wait_until([&] { return !shows_overlay(process_id); }, std::chrono::seconds(10)));

    // Esc goes down while the hook listens; then the hook is removed behind the program's back.
    // With no key typed, a dead hook cannot be told from a quiet keyboard.
    send_key(VK_ESCAPE, true);
    Sleep(100);
    ASSERT_NE(SendMessageW(seam, testing::SEAM_REMOVE_HOOK, 0, 0), 0);
    Sleep(700);
    EXPECT_EQ(renewals(), 0u);

    // The next key, Esc's release, reaches the application but not the dead hook.
    const auto typed = std::chrono::steady_clock::now();
    send_key(VK_ESCAPE, false);
    ASSERT_TRUE(wait_until([&] { return renewals() == 1; }, std::chrono::seconds(10)));
    const auto found_after = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - typed);
    std::printf("the program installed its hook again %lld ms after the next key\n",
                static_cast<long long>(found_after.count()));
    EXPECT_LT(found_after, std::chrono::milliseconds(1000));

    // The tap opens the overlay; and Esc, released in the new hook's view, is a fresh press that
    // closes it (held, it would count as an auto-repeat and leave the overlay open).
    tap_left_shift();
    ASSERT_TRUE(wait_until([&] { return shows_overlay(process_id); }, std::chrono::seconds(10)));
    send_key(VK_ESCAPE, true);
    send_key(VK_ESCAPE, false);
    EXPECT_TRUE(wait_until([&] { return !shows_overlay(process_id); }, std::chrono::seconds(10)));
    EXPECT_EQ(renewals(), 1u);

    TerminateProcess(program.get(), 0);
    WaitForSingleObject(program.get(), 10000);
}

} // namespace
} // namespace zentrivo::windows
