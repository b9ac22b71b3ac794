/*
 * Starts real programs twice to check that the second copy hands over to the first and ends with
 * status 0. The helpers start a process, wait for its end with a time limit, and look for its
 * windows from outside. One shared routine runs the scenario; its optional status says whether the
 * first copy should end by itself or keep running. The first copy must have its identifying window
 * up before the second starts, otherwise both would take themselves for the first.
 */
#include <filesystem>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/win32_executable_path.h"
#include "platform/windows/win32_message_window.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {
namespace {

// A program built next to this test.
std::filesystem::path sibling(const wchar_t* name) {
    return std::filesystem::path(running_executable_path()).parent_path() / name;
}

UniqueKernelHandle start(const std::filesystem::path& program) {
    // The quotes keep a path with spaces as one argument. CreateProcessW may write into this
    // buffer, so it has to be a mutable string.
    std::wstring command_line = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return {};
    }
    // Both returned handles belong to the caller; the thread handle is not needed, and the process
    // handle goes to the owner returned below.
    CloseHandle(process.hThread);
    return UniqueKernelHandle(process.hProcess);
}

// Gives nullopt on timeout, so "still running" stays distinct from any exit code, 0 included.
std::optional<DWORD> wait_for_exit(const UniqueKernelHandle& process, DWORD milliseconds = 20000) {
    if (WaitForSingleObject(process.get(), milliseconds) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

bool wait_for_running_copy(const wchar_t* identifier) {
    // 400 attempts 50 ms apart give the program about 20 seconds to come up.
    for (int attempt = 0; attempt < 400; ++attempt) {
        // A message-only window is found under HWND_MESSAGE, by class and by the identifier it
        // carries as its title.
        if (FindWindowExW(HWND_MESSAGE, nullptr, MessageWindow::CLASS_NAME, identifier) !=
            nullptr) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

// Whether the process shows a visible top-level window of the class.
bool shows_window_of_class(const UniqueKernelHandle& process, const wchar_t* class_name) {
    struct Search {
        DWORD process_id;
        const wchar_t* class_name;
        bool found;
    } search{GetProcessId(process.get()), class_name, false};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner == wanted->process_id && IsWindowVisible(window) &&
                std::wstring(name) == wanted->class_name) {
                wanted->found = true;
            }
            // Returning TRUE continues the enumeration; the result is carried in the struct, so
            // going on after a match does no harm.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void expect_second_copy_hands_over(const std::filesystem::path& program, const wchar_t* identifier,
                                   std::optional<DWORD> first_copy_status) {
    UniqueKernelHandle first = start(program);
    ASSERT_TRUE(first) << "cannot start " << program.string();
    ASSERT_TRUE(wait_for_running_copy(identifier));

    UniqueKernelHandle second = start(program);
    ASSERT_TRUE(second);
    EXPECT_EQ(wait_for_exit(second), DWORD{0});

    if (first_copy_status) {
        // A timeout gives nullopt, which differs from the expected status and fails the check.
        EXPECT_EQ(wait_for_exit(first), first_copy_status);
    } else {
        // The real program keeps running with its settings window shown and no error box.
        bool settings_shown = false;
        for (int attempt = 0; attempt < 200 && !settings_shown; ++attempt) {
            settings_shown = shows_window_of_class(first, L"ZentrivoPageWindow");
            Sleep(50);
        }
        EXPECT_TRUE(settings_shown);
        // "#32770" is the system's dialog class, which message boxes use.
        EXPECT_FALSE(shows_window_of_class(first, L"#32770")) << "the program reported a failure";
        // Here the timeout is the success: after half a second the program must still be running.
        EXPECT_EQ(wait_for_exit(first, 500), std::nullopt);
        TerminateProcess(first.get(), 0);
        wait_for_exit(first);
    }
}

TEST(SingleInstanceProcess, SecondCopyEndsWithZeroAndWakesTheFirst) {
    // 42 is the status the probe requests when its second-instance callback runs.
    expect_second_copy_hands_over(sibling(L"zentrivo_single_instance_probe.exe"),
                                  L"app.zentrivo.desktop.probe", 42);
}

#ifdef ZENTRIVO_PROGRAM
TEST(SingleInstanceProcess, SecondStartOfTheProgramEndsWithZero) {
    expect_second_copy_hands_over(ZENTRIVO_PROGRAM, L"app.zentrivo.desktop", std::nullopt);
}
#endif

} // namespace
} // namespace zentrivo::windows
