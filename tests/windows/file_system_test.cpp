/*
 * Exercises Win32FileSystem on the real disk, under the roaming application data folder of the
 * user who runs the tests. The fixture picks a nested folder there and removes its parent before
 * and after each test, so a test starts without the folder and creates it when it needs one.
 * Written content is checked by reading it back, and the folder is listed to catch leftover
 * temporaries.
 */
#include "platform/windows/file_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/system_error.h"

namespace zentrivo::windows {
namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto roaming = files.roaming_app_data();
        ASSERT_TRUE(roaming.ok()) << roaming.error();
        folder = roaming.value() / L"app.zentrivo.desktop.tests" / L"nested";
        // Clears what an interrupted run left behind; remove_all does not treat a missing folder
        // as an error.
        std::filesystem::remove_all(folder.parent_path());
    }
    void TearDown() override { std::filesystem::remove_all(folder.parent_path()); }

    // Names only, not recursive, in the unspecified order of the iterator, so comparing the whole
    // vector is dependable only when one entry is expected.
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
    EXPECT_EQ(folder_entries(), std::vector<std::filesystem::path>{L"config.json"});

    // 3145745 bytes, an odd count, so a copy in blocks of any even size has to handle a partial
    // last block.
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
    // The one entry is the folder created above; a leftover temporary would show up as a second.
    EXPECT_EQ(folder_entries(), std::vector<std::filesystem::path>{L"config.json"});
}

TEST_F(FileSystemTest, ErrorsCarryTheSystemDescriptionAndCode) {
    const auto missing = files.read_file(folder / L"absent.json");
    ASSERT_FALSE(missing.ok());
    // The folder does not exist either, so the system answers "path not found" (3).
    EXPECT_EQ(missing.error(), os_error_description(ERROR_PATH_NOT_FOUND));

    // A write does not create the missing parent folder.
    const Status no_folder = files.write_file_atomically(folder / L"config.json", "x");
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.error(), os_error_description(ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(files.create_directories(folder).ok());
    ASSERT_TRUE(files.write_file_atomically(folder / L"plain", "x").ok());
    // "plain" is a file, so nothing can be created below it; the check accepts any system code.
    const Status file_in_the_way = files.create_directories(folder / L"plain" / L"below");
    ASSERT_FALSE(file_in_the_way.ok());
    EXPECT_NE(file_in_the_way.error().find("(os error "), std::string::npos);
}

} // namespace
} // namespace zentrivo::windows
