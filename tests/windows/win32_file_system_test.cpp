/*
 * Tests the file system layer on real files below the user's roaming application data: creating
 * folders, reading, replacing files atomically, error texts and the removal of leftover
 * temporaries. The fixture deletes its test folder before and after each test, so every test
 * starts without it and creates it when needed. The clean-up test also needs the id of a live
 * foreign process, which a suspended copy of this program supplies.
 */
#include "platform/windows/win32_file_system.h"

#include <algorithm>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {
namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto roaming = files.roaming_app_data();
        ASSERT_TRUE(roaming.ok()) << roaming.error();
        folder = roaming.value() / L"app.zentrivo.desktop.tests" / L"nested";
        // Removes the parent, so that nested goes with it. Doing this before the test too clears
        // what a run that was cut short left behind.
        std::filesystem::remove_all(folder.parent_path());
    }
    void TearDown() override { std::filesystem::remove_all(folder.parent_path()); }

    // Returns bare names, so that they compare with literals. The order is whatever the directory
    // gives, so a result of several entries must be sorted before it is compared.
    std::vector<std::filesystem::path> folder_entries() {
        std::vector<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            entries.push_back(entry.path().filename());
        }
        return entries;
    }

    Win32FileSystem files;
    std::filesystem::path folder;
};

TEST_F(FileSystemTest, RoamingFolderIsTheUsersAppDataRoaming) {
    const auto roaming = files.roaming_app_data();
    ASSERT_TRUE(roaming.ok());
    EXPECT_TRUE(roaming.value().is_absolute());
    EXPECT_EQ(roaming.value().filename(), L"Roaming");
    EXPECT_TRUE(std::filesystem::is_directory(roaming.value()));
}

TEST_F(FileSystemTest, WritesCreateAndReplaceTheFileLeavingNoTemporaries) {
    ASSERT_TRUE(files.create_directories(folder).ok());
    ASSERT_TRUE(files.create_directories(folder).ok()) << "existing folders are fine";
    const auto target = folder / L"config.json";

    ASSERT_TRUE(files.write_file_atomically(target, "{\n  \"enabled\": true\n}").ok());
    ASSERT_TRUE(files.write_file_atomically(target, "{}").ok());
    const auto content = files.read_file(target);
    ASSERT_TRUE(content.ok()) << content.error();
    EXPECT_EQ(content.value(), "{}");
    // A temporary left under any name would add a second entry.
    EXPECT_EQ(folder_entries(), std::vector<std::filesystem::path>{L"config.json"});

    // 3145745 bytes: the odd 17 at the end leaves a short last piece if the data is moved in
    // blocks of a power of two.
    const std::string large(3 * 1024 * 1024 + 17, 'z');
    ASSERT_TRUE(files.write_file_atomically(target, large).ok());
    EXPECT_EQ(files.read_file(target).value(), large);
}

TEST_F(FileSystemTest, FailedReplaceKeepsTheOldContentAndCleansUp) {
    ASSERT_TRUE(files.create_directories(folder / L"config.json").ok());
    // The target is a folder now: the rename over it fails.
    const Status status = files.write_file_atomically(folder / L"config.json", "new");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find(" (os error "), std::string::npos) << status.error();
    // The one entry is the folder that stood in the way; the temporary of the failed write must be
    // gone.
    EXPECT_EQ(folder_entries(), std::vector<std::filesystem::path>{L"config.json"});
}

TEST_F(FileSystemTest, ErrorsCarryTheSystemDescriptionAndCode) {
    const auto missing = files.read_file(folder / L"absent.json");
    ASSERT_FALSE(missing.ok());
    // The folder does not exist either, so the system answers "path not found" (3).
    EXPECT_EQ(missing.error(), os_error_description(ERROR_PATH_NOT_FOUND));

    // Writing does not create the missing folder but fails with the same code as reading.
    const Status no_folder = files.write_file_atomically(folder / L"config.json", "x");
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.error(), os_error_description(ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(files.create_directories(folder).ok());
    ASSERT_TRUE(files.write_file_atomically(folder / L"plain", "x").ok());
    // plain is a file, so no folder can be made below it.
    const Status file_in_the_way = files.create_directories(folder / L"plain" / L"below");
    ASSERT_FALSE(file_in_the_way.ok());
    EXPECT_NE(file_in_the_way.error().find("(os error "), std::string::npos);
}

// Another process that runs until the test ends it: this test program itself, started suspended.
class SuspendedProcess {
public:
    // On failure the id stays 0, which the test checks before using it. The copy's first thread is
    // never resumed, so no tests run in it.
    SuspendedProcess() {
        wchar_t program[MAX_PATH];
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        // CreateProcessW may write to the command line, so it gets a buffer of its own. The quotes
        // keep a path with spaces together as one argument.
        std::wstring command_line = L"\"" + std::wstring(program) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (CreateProcessW(program, command_line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                           nullptr, nullptr, &startup, &started)) {
            process_.reset(started.hProcess);
            // Only the process handle is kept; process_ owns it until the object is destroyed.
            CloseHandle(started.hThread);
            id_ = started.dwProcessId;
        }
    }
    ~SuspendedProcess() {
        if (process_) {
            TerminateProcess(process_.get(), 0);
            // TerminateProcess only starts the ending, so the wait makes sure the process is gone
            // before the test goes on.
            WaitForSingleObject(process_.get(), INFINITE);
        }
    }
    DWORD id() const { return id_; }

private:
    UniqueKernelHandle process_;
    DWORD id_ = 0;
};

// A leftover may go only if its whole name fits the pattern for this target and the process id in
// it belongs to no running process. Files of this process and of the suspended one must stay,
// since their writes could still be under way.
TEST_F(FileSystemTest, AWriteRemovesWhatInterruptedWritesOfTheSameFileLeftAndNothingElse) {
    ASSERT_TRUE(files.create_directories(folder).ok());
    const SuspendedProcess running;
    ASSERT_NE(running.id(), 0u);
    // Process ids are multiples of four; no process has an odd one.
    const std::wstring ended = L"4294967293";
    const std::wstring own = std::to_wstring(GetCurrentProcessId());
    struct Case {
        std::wstring name;
        bool removed;
    };
    // 99999999999 does not fit into 32 bits and so cannot be the id of a live process: that file
    // is removed. A counter of x, an added .bak or a missing counter breaks the pattern, and the
    // file stays.
    const Case cases[] = {
        {L".config.json.tmp-" + ended + L"-0", true},
        {L".config.json.tmp-99999999999-3", true},
        {L".config.json.tmp-" + own + L"-9", false},
        {L".config.json.tmp-" + std::to_wstring(running.id()) + L"-4", false},
        {L".config.json.tmp-" + ended + L"-x", false},
        {L".config.json.tmp-" + ended + L"-5.bak", false},
        {L".other.json.tmp-" + ended + L"-1", false},
        // The form earlier builds wrote, removed the same way.
        {L"config.json." + ended + L".0.tmp", true},
        {L"config.json." + own + L".2.tmp", false},
        {L"config.json." + std::to_wstring(running.id()) + L".1.tmp", false},
        {L"config.json." + ended + L".tmp", false},
        {L"config.json." + ended + L".0.tmp.bak", false},
        {L"other.json." + ended + L".0.tmp", false},
    };
    // config.json is written before the leftovers are planted, because writing it afterwards would
    // already remove some of them.
    ASSERT_TRUE(files.write_file_atomically(folder / L"config.json", "old").ok());
    for (const Case& entry : cases) {
        ASSERT_TRUE(files.write_file_atomically(folder / entry.name, "half").ok());
    }
    // The name fits the pattern and the process has ended, but this is a folder, so it must stay.
    const std::wstring folder_name = L".config.json.tmp-" + ended + L"-20";
    ASSERT_TRUE(files.create_directories(folder / folder_name).ok());

    // The write under test: it replaces the content and clears the leftovers in one call.
    ASSERT_TRUE(files.write_file_atomically(folder / L"config.json", "new").ok());

    // Starts with the target and the folder, then adds each case marked as kept, so a file wrongly
    // removed and one wrongly left both show up as a difference.
    std::vector<std::filesystem::path> expected{L"config.json", folder_name};
    for (const Case& entry : cases) {
        if (!entry.removed) {
            expected.push_back(entry.name);
        }
    }
    std::vector<std::filesystem::path> found = folder_entries();
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(files.read_file(folder / L"config.json").value(), "new");
}

} // namespace
} // namespace zentrivo::windows
