/*
 * Checks that a later start of the program passes its arguments to the running copy instead of
 * running beside it. The fixture gives each test its own runtime folder, so the tests meet neither
 * one another's sockets nor those of a copy the user has open. Some tests use SingleInstance on
 * both sides; others pin the bytes of the message and play the running copy with a plain socket,
 * to hold the separate zentrivo-activate program to the same format.
 */
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/linux/gtk_application_host.h"
#include "platform/linux/single_instance.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char pattern[] = "/tmp/zentrivo-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(SingleInstanceTest, ASecondCopyHandsItsArgumentsToTheRunningOne) {
    SingleInstance first({});
    ASSERT_FALSE(first.hand_over_to_running_copy("app.test"));
    std::vector<SingleInstance::Handover> received;
    first.watch([&](const SingleInstance::Handover& handover) { received.push_back(handover); });

    // -1 means the second copy has not finished. It runs on a thread of its own so that this one
    // can keep serving the first copy inside wait_for.
    std::atomic<int> second_result{-1};
    std::thread second_copy([&] {
        SingleInstance second({"--flag", "a b"});
        second_result = second.hand_over_to_running_copy("app.test") ? 1 : 0;
    });
    EXPECT_TRUE(testing::wait_for([&] { return second_result != -1 && !received.empty(); }));
    // Joined before the ASSERT below, since leaving the test with a joinable thread would end the
    // whole process.
    second_copy.join();
    EXPECT_EQ(second_result, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].arguments, (std::vector<std::string>{"--flag", "a b"}));
    EXPECT_EQ(received[0].working_directory, std::filesystem::current_path().string());
}

TEST_F(SingleInstanceTest, TheNextStartRecoversFromACopyKilledWithSigkill) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance running({});
        // The child must be the running copy, so being handed over to another is reported as 'n'.
        // The byte is written after the claim, and the parent's read waits for it; killing the
        // child earlier would test nothing.
        const char state = running.hand_over_to_running_copy("app.killed") ? 'n' : 'y';
        [[maybe_unused]] const ssize_t n = write(ready[1], &state, 1);
        pause();
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');
    kill(child, SIGKILL);
    // SIGKILL lets no destructor run, so the child cannot tidy up after itself. Waiting makes sure
    // it is gone before the next copy starts.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    SingleInstance next({});
    EXPECT_FALSE(next.hand_over_to_running_copy("app.killed"));
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAPrivateOneIsUsed) {
    unsetenv("XDG_RUNTIME_DIR");
    const Result<std::filesystem::path> runtime = runtime_folder();
    ASSERT_TRUE(runtime.ok()) << runtime.error();
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder would fail the check. The mode
    // has to be exactly 0700, which shuts out other users.
    ASSERT_EQ(lstat(runtime->c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
}

} // namespace
} // namespace zentrivo::linux_desktop

namespace zentrivo::linux_desktop {
namespace {

// The message has two writers (a later copy of the program and zentrivo-activate) and one
// reader: its bytes are pinned here, so that neither side can drift alone.
TEST(SingleInstanceMessage, TheWorkingFolderThenEachArgumentAfterANulByte) {
    struct Case {
        Handover handover;
        std::string bytes;
    };
    // Lengths are given because a string built from a bare literal would stop at the first NUL:
    // "/home/u" is 7 bytes, the NUL 1 and "--activate" 10, which makes 18.
    const Case cases[] = {
        {{"/home/u", {"--activate"}}, std::string("/home/u\0--activate", 18)},
        {{"/", {}}, "/"},
        {{"/w", {"a b", ""}}, std::string("/w\0a b\0", 7)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode_handover(c.handover), c.bytes);
        const Handover back = parse_handover(c.bytes);
        EXPECT_EQ(back.working_directory, c.handover.working_directory);
        // A trailing empty argument has no bytes after its NUL: it reads as none.
        if (c.handover.arguments.empty() || !c.handover.arguments.back().empty()) {
            EXPECT_EQ(back.arguments, c.handover.arguments);
        }
    }
}

TEST_F(SingleInstanceTest, ZentrivoActivateSendsWhatALaterCopySends) {
    const std::filesystem::path socket_path = handover_socket_path(folder, "app.zentrivo.desktop");
    // The socket is listening before the helper starts, so its connection cannot come too early.
    posix::FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps the last zero of the cleared address as the
    // terminator.
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);
    ASSERT_EQ(::listen(listener.get(), 1), 0);
    std::atomic<int> status{-1};
    std::thread helper([&] { status = std::system(ZENTRIVO_ACTIVATE_PROGRAM); });
    posix::FileDescriptor connection(::accept(listener.get(), nullptr, nullptr));
    ASSERT_TRUE(connection.valid());
    std::string received;
    char buffer[256];
    // Reads until the sender closes its writing side, which marks the end of the message as it
    // carries no length. The connection stays open the other way for the answer byte.
    for (ssize_t n; (n = ::recv(connection.get(), buffer, sizeof buffer, 0)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    const char answer = 1;
    ASSERT_EQ(::send(connection.get(), &answer, 1, MSG_NOSIGNAL), 1);
    helper.join();
    // std::system returns a wait status, and 0 means a normal exit with code 0.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(received, std::filesystem::current_path().string() + std::string("\0--activate", 11));
    EXPECT_EQ(received, encode_handover({std::filesystem::current_path().string(),
                                         {std::string(ACTIVATE_ARGUMENT)}}));
}

TEST_F(SingleInstanceTest, ZentrivoActivateWithoutARunningCopySaysSoAndFails) {
    const int status = std::system(ZENTRIVO_ACTIVATE_PROGRAM " 2>/dev/null");
    ASSERT_TRUE(WIFEXITED(status));
    // Nothing listens in the fresh folder. Code 1 is the helper's own; a shell that could not find
    // the program would give 127.
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
} // namespace zentrivo::linux_desktop
