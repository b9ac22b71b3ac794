/*
 * Exercises the atomic file write in a fresh folder under /tmp and the naming scheme its
 * temporaries depend on. A temporary's name carries the writer's process id, which lets a later
 * write of the same target recognise leftovers of ended processes and remove them. The fixture
 * tests plant files, call write_file_atomically and compare the folder's complete listing; the
 * last two tests check the name functions without touching the disk.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/common/temporary_files.h"
#include "platform/posix/posix_files.h"

namespace zentrivo {
namespace {

namespace fs = std::filesystem;

class PosixFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array, because mkdtemp replaces the X characters in place and the
        // folder's name is then read from it.
        char pattern[] = "/tmp/zentrivo-posix-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        target = folder / "config.json";
    }
    void TearDown() override { fs::remove_all(folder); }

    void put(const std::string& name, const std::string& content = "half a record") {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the content is there for the next step.
        std::ofstream(folder / name) << content;
    }
    // A set, because directory_iterator gives entries in no fixed order. Folders and links are
    // listed too.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    std::string content_of(const fs::path& path) const {
        return posix::read_whole_file(path).value();
    }

    fs::path folder;
    fs::path target;
};

// The id of a process that has ended: a writer killed part-way leaves exactly this behind.
std::uint64_t ended_process_id() {
    const pid_t child = ::fork();
    // The child leaves through _exit so that it runs none of the test program's exit handlers. The
    // parent then waits for it, since an ended child that nobody has waited for still occupies its
    // process id.
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return static_cast<std::uint64_t>(child);
}

TEST_F(PosixFilesTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
    // The longer text goes first: had the second write reused the file without truncating it, the
    // tail of the first would remain after "{}".
    ASSERT_TRUE(posix::write_file_atomically(target, "{\n  \"enabled\": true\n}").ok());
    ASSERT_TRUE(posix::write_file_atomically(target, "{}").ok());
    EXPECT_EQ(content_of(target), "{}");
    EXPECT_EQ(names(), std::set<std::string>{"config.json"});
}

TEST_F(PosixFilesTest, AWriteRemovesWhatInterruptedWritesOfTheSameFileLeftAndNothingElse) {
    const std::string ended = std::to_string(ended_process_id());
    const std::string own = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // A leftover goes only if its name is exactly a dot, the target, ".tmp-", a process id, a dash
    // and a counter, and that process no longer runs. A counter of "01" fails because numbers are
    // written without leading zeros.
    const Case cases[] = {
        {".config.json.tmp-" + ended + "-0", true},
        {".config.json.tmp-" + ended + "-17", true},
        {".config.json.tmp-2147483647-3", true},   // beyond every system's largest process id
        {".config.json.tmp-" + own + "-9", false}, // this process may be writing it right now
        {".config.json.tmp-1-4", false},           // a running process's
        {".config.json.tmp-" + ended + "-x", false},
        {".config.json.tmp-" + ended + "-01", false},
        {".config.json.tmp-" + ended + "-5.bak", false},
        {".config.json.tmp-" + ended, false},
        {".other.json.tmp-" + ended + "-1", false},
        {"config.json.tmp-" + ended + "-1", false},
        {"notes.txt", false},
    };
    put("config.json", "old");
    for (const Case& entry : cases) {
        put(entry.name);
    }
    // Our own form, but not a plain file: a folder, and a link to a file outside.
    const std::string folder_name = ".config.json.tmp-" + ended + "-20";
    const std::string link_name = ".config.json.tmp-" + ended + "-21";
    fs::create_directory(folder / folder_name);
    // Text is appended to the folder's path, so this file lies beside the folder. TearDown does
    // not reach it, and the test removes it itself at the end.
    const fs::path outside = folder.string() + "-outside";
    std::ofstream(outside) << "not ours";
    fs::create_symlink(outside, folder / link_name);

    ASSERT_TRUE(posix::write_file_atomically(target, "new").ok());

    // The folder and the link stay although their names carry an ended process id, because only
    // plain files are removed.
    std::set<std::string> expected{"config.json", folder_name, link_name};
    for (const Case& entry : cases) {
        if (!entry.removed) {
            expected.insert(entry.name);
        }
    }
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(content_of(target), "new");
    EXPECT_EQ(content_of(outside), "not ours");
    fs::remove(outside);
}

TEST_F(PosixFilesTest, AFailedWriteKeepsTheOldFileAndCleansUpItsTemporary) {
    put("config.json", "old");
    // A folder where the rename must go: the replace fails after the temporary was written.
    const fs::path blocked = folder / "blocked";
    fs::create_directories(blocked / "inside");
    const Status status = posix::write_file_atomically(blocked, "new");
    ASSERT_FALSE(status.ok());
    // Only the marker is compared, as the system's wording and code can differ between platforms.
    EXPECT_NE(status.error().find(" (os error "), std::string::npos) << status.error();
    // No ".blocked.tmp-" name is left, so the failed write took its own temporary away.
    EXPECT_EQ(names(), (std::set<std::string>{"blocked", "config.json"}));
    EXPECT_EQ(content_of(target), "old");
}

TEST(TemporaryFileNames, NameTheWriterAndReadBackOnlyTheirOwnForm) {
    EXPECT_EQ(temporary_file_name("config.json", 4242, 7), ".config.json.tmp-4242-7");
    EXPECT_EQ(temporary_file_writer(".config.json.tmp-4242-7", "config.json"), 4242u);
    // The target must match in full: after ".config" the name continues with ".json", not with
    // ".tmp-".
    EXPECT_EQ(temporary_file_writer(".config.json.tmp-4242-7", "config"), std::nullopt);
    EXPECT_EQ(temporary_file_writer(".config.json.tmp--7", "config.json"), std::nullopt);
    EXPECT_EQ(temporary_file_writer(".config.json.tmp-+42-7", "config.json"), std::nullopt);
    EXPECT_EQ(temporary_file_writer(".config.json.tmp-42-7-1", "config.json"), std::nullopt);
    // Twenty nines exceed the largest 64-bit value, 18446744073709551615, and must be refused
    // rather than wrapped to some other process id.
    EXPECT_EQ(temporary_file_writer(".config.json.tmp-99999999999999999999-1", "config.json"),
              std::nullopt);
    EXPECT_EQ(temporary_file_writer("config.json.4242.7.tmp", "config.json"), std::nullopt);
}

TEST(TemporaryFileNames, ReadBackTheFormOfEarlierWindowsBuildsOnlyForTheirTarget) {
    EXPECT_EQ(earlier_windows_temporary_file_writer("config.json.4242.7.tmp", "config.json"),
              4242u);
    // Rejected are a missing counter, an empty id, a counter that is no number, a leading zero,
    // trailing text, another target, the current form and the target itself.
    for (const char* other : {"config.json.4242.tmp", "config.json..7.tmp", "config.json.42.x.tmp",
                              "config.json.042.7.tmp", "config.json.4242.7.tmp.bak",
                              "other.json.4242.7.tmp", ".config.json.tmp-4242-7", "config.json"}) {
        EXPECT_EQ(earlier_windows_temporary_file_writer(other, "config.json"), std::nullopt)
            << other;
    }
}

} // namespace
} // namespace zentrivo
