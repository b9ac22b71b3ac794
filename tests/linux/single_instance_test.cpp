#include <atomic>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/linux/single_instance.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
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

    std::atomic<int> second_result{-1};
    std::thread second_copy([&] {
        SingleInstance second({"--flag", "a b"});
        second_result = second.hand_over_to_running_copy("app.test") ? 1 : 0;
    });
    EXPECT_TRUE(testing::wait_for([&] { return second_result != -1 && !received.empty(); }));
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
        const char state = running.hand_over_to_running_copy("app.killed") ? 'n' : 'y';
        [[maybe_unused]] const ssize_t n = write(ready[1], &state, 1);
        pause();
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');
    kill(child, SIGKILL);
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
    ASSERT_EQ(lstat(runtime->c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
}

} // namespace
} // namespace zentrivo::linux_desktop
