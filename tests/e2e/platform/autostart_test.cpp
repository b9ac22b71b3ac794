/*
 * Checks the sign-in autostart entry against real files. Each fixture test gets its own temporary
 * home, hands an XdgAutostart the folder inside it, calls enable or disable, and then looks at
 * what is on disk. The failure cases run the operation in a forked child that has given up root's
 * override of file modes, and its error text comes back through a pipe. The other tests cover the
 * text steps alone: quoting the Exec line and turning the link to the running program into a path.
 */
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/xdg_autostart.h"

namespace zentrivo::linux_desktop {
namespace {

// A file that cannot be opened reads as an empty string, so a missing entry shows up as a failed
// search in the text.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Root writes anywhere whatever the modes say; an ordinary user cannot. The calling process
// gives up that override, as the program running for a user never had it.
void drop_permission_override() {
    if (::geteuid() != 0) {
        return;
    }
    // Version 3 of the capability interface spreads each set over two 32-bit words, hence the
    // array of two below; pid 0 means the caller itself.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // The current sets are read first because capset replaces all of them at once; only the bits
    // cleared below may differ.
    if (::syscall(SYS_capget, &header, data) != 0) {
        return;
    }
    // Both capabilities have numbers below 32, so they sit in the first word. Clearing them in the
    // effective set is enough, as that is the set the kernel consults on a file access.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    (void)::syscall(SYS_capset, &header, data);
}

// Runs `operation` in a child process without the permission override and gives back its error
// text, empty when it succeeded.
std::string error_as_ordinary_user(const std::function<Status()>& operation) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "pipe failed";
    }
    // The fork keeps the loss of capabilities inside the child, so the parent can still prepare
    // and clean up folders for the cases that follow.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        drop_permission_override();
        // A Status cannot cross the process boundary, so only its text is sent. The child then
        // leaves through _exit, which skips the exit handlers and the buffered output it copied
        // from the parent.
        const Status status = operation();
        const std::string text = status.ok() ? std::string() : status.error();
        (void)!::write(channel[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[512];
    // End of file comes only when no write end is open: the parent has closed its own and the
    // child's goes when it exits. Reading before waitpid matters too, as a child with more text
    // than the pipe holds would otherwise block while the parent waits for it.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return text;
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
        char pattern[] = "/tmp/zentrivo-autostart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
    }
    void TearDown() override {
        // A test may leave the folder without write permission, and an ordinary user could then
        // not delete what is in it. The error code is ignored because some tests never create the
        // folder.
        std::filesystem::permissions(folder(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(home);
    }

    std::filesystem::path folder() const { return home / "autostart"; }
    std::filesystem::path entry() const { return folder() / "app.zentrivo.desktop.desktop"; }

    std::filesystem::path home;
    std::error_code ignored;
};

TEST_F(AutostartTest, EnableWritesAnEntryForTheRunningProgramAndDisableRemovesIt) {
    XdgAutostart autostart(folder());
    // The second round enables over the entry the first one wrote, which must succeed with the
    // same text.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(autostart.enable().ok());
        const std::string text = read_text(entry());
        EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Zentrivo\n"),
                  std::string::npos);
        EXPECT_NE(text.find("\nExec=\"" + *running_program_path() + "\"\n"), std::string::npos)
            << text;
    }
    // The second round finds nothing to remove and must still report success.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(autostart.disable().ok());
        EXPECT_FALSE(std::filesystem::exists(entry()));
    }
}

TEST_F(AutostartTest, DisablingWithoutAnAutostartFolderChangesNothing) {
    XdgAutostart autostart(folder());
    EXPECT_TRUE(autostart.disable().ok());
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST_F(AutostartTest, EntriesOfEarlierBuildsGoAndOtherProgramsStay) {
    const std::vector<std::string> earlier = {"Zentrivo.desktop", "Tamsoria.desktop",
                                              "Ostravel.desktop"};
    // The folder survives between the rounds, so the disable round starts with the entry that the
    // enable round wrote and has to remove it as well.
    for (const bool enable : {true, false}) {
        std::filesystem::create_directories(folder());
        for (const std::string& name : earlier) {
            std::ofstream(folder() / name) << "[Desktop Entry]\nExec=/old/zentrivo\n";
        }
        std::ofstream(folder() / "Other.desktop") << "[Desktop Entry]\nExec=/usr/bin/other\n";
        XdgAutostart autostart(folder());
        ASSERT_TRUE(enable ? autostart.enable().ok() : autostart.disable().ok());
        for (const std::string& name : earlier) {
            EXPECT_FALSE(std::filesystem::exists(folder() / name)) << name << " " << enable;
        }
        EXPECT_TRUE(std::filesystem::exists(folder() / "Other.desktop")) << enable;
        EXPECT_EQ(std::filesystem::exists(entry()), enable);
    }
}

// The user learns which file could not be changed and the system's reason, in the system's own
// words: nothing of the Windows registry's wording or codes.
TEST_F(AutostartTest, FailuresNameTheEntryFileAndTheSystemsReason) {
    struct Case {
        const char* name;
        std::filesystem::path folder;
        std::function<void()> prepare;
        bool enable;
        std::string reason;
    };
    const auto unwritable = [&](bool holding_the_entry) {
        std::filesystem::create_directories(folder());
        // An earlier case may have left the folder at 0555; without this an ordinary user could
        // not create the entry below.
        std::filesystem::permissions(folder(), std::filesystem::perms(0755));
        if (holding_the_entry) {
            std::ofstream(entry()) << "[Desktop Entry]\n";
        }
        // Creating or removing a name needs write permission on the directory, not on the file, so
        // this mode blocks both enable and disable.
        std::filesystem::permissions(folder(), std::filesystem::perms(0555));
    };
    const Case cases[] = {
        {"unwritable folder, enable", folder(), [&] { unwritable(false); }, true,
         "Permission denied"},
        {"unwritable folder holding the entry, disable", folder(), [&] { unwritable(true); }, false,
         "Permission denied"},
        {"a file where the folder's parent should be, enable", home / "config" / "autostart",
         [&] { std::ofstream(home / "config") << "x"; }, true, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const std::string error = error_as_ordinary_user([&] {
            XdgAutostart autostart(c.folder);
            return c.enable ? autostart.enable() : autostart.disable();
        });
        EXPECT_EQ(error, "Unable to update the sign-in autostart file " +
                             (c.folder / "app.zentrivo.desktop.desktop").string() + ": " +
                             c.reason);
    }
}

TEST(AutostartEntry, ExecQuotingKeepsOddPathsOneArgument) {
    struct Case {
        const char* path;
        const char* exec;
    };
    // Two layers of escaping apply. Inside the quotes a dollar sign, a quote or a backslash gets a
    // backslash in front, and then every backslash is doubled as in any string value. So a dollar
    // sign ends up behind two backslashes, and one backslash becomes four. A percent sign is
    // doubled because a single one starts a field code.
    for (const Case& c : {
             Case{"/usr/bin/zentrivo", "Exec=\"/usr/bin/zentrivo\"\n"},
             Case{"/opt/My Apps/zentrivo", "Exec=\"/opt/My Apps/zentrivo\"\n"},
             Case{"/home/a$b/100%/z", "Exec=\"/home/a\\\\$b/100%%/z\"\n"},
             Case{"/x/say \"hi\"/z", "Exec=\"/x/say \\\\\"hi\\\\\"/z\"\n"},
             Case{"/x/back\\slash", "Exec=\"/x/back\\\\\\\\slash\"\n"},
         }) {
        const std::optional<std::string> entry = autostart_entry_text(c.path);
        ASSERT_TRUE(entry.has_value()) << c.path;
        EXPECT_NE(entry->find(c.exec), std::string::npos) << *entry;
    }
    // A line break in the path would end the Exec line early, so such a path gives no entry at
    // all.
    EXPECT_EQ(autostart_entry_text("/x/new\nline"), std::nullopt);
}

TEST_F(AutostartTest, AReplacedProgramIsNamedByItsPathWithoutTheDeletedMark) {
    std::ofstream(home / "zentrivo") << "new";
    std::ofstream(home / "odd (deleted)") << "a file really named so";
    struct Case {
        std::string link;
        std::string path;
    };
    const std::string base = home.string();
    // Linux adds " (deleted)" to the link of a program whose file was replaced. The mark is
    // dropped in the second case, but kept in the third, where a file with exactly that name
    // exists. The last case shows that the test need not create the shorter path for the mark to
    // go.
    for (const Case& c : {
             Case{base + "/zentrivo", base + "/zentrivo"},
             Case{base + "/zentrivo (deleted)", base + "/zentrivo"},
             Case{base + "/odd (deleted)", base + "/odd (deleted)"},
             Case{"/usr/bin/zentrivo (deleted)", "/usr/bin/zentrivo"},
         }) {
        EXPECT_EQ(program_path_from_link(c.link), c.path);
    }
}

TEST(AutostartExecutable, PathIsTheRunningProgram) {
    const Result<std::string> path = running_program_path();
    ASSERT_TRUE(path.ok());
    // The running program is the test binary itself; only the end is compared, so the build folder
    // may be anywhere.
    EXPECT_TRUE(path->ends_with("zentrivo_linux_platform_tests")) << *path;
}

} // namespace
} // namespace zentrivo::linux_desktop
