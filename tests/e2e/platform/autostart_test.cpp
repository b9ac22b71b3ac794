#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "platform/linux/xdg_autostart.h"

namespace zentrivo::linux_desktop {
namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zentrivo-autostart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    std::filesystem::path home;
};

TEST_F(AutostartTest, SetWritesADesktopEntryAndDeleteRemovesIt) {
    XdgAutostart store(home / "autostart");
    ASSERT_TRUE(store.open_for_set_value().ok());
    EXPECT_TRUE(std::filesystem::is_directory(home / "autostart"));
    ASSERT_TRUE(store.set_string_value("Zentrivo", "\"/opt/My Apps/zentrivo\"").ok());
    const std::filesystem::path entry_path = home / "autostart" / "app.zentrivo.desktop.desktop";
    const std::string entry = read_text(entry_path);
    EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\nName=Zentrivo\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/zentrivo\"\n"), std::string::npos);

    EXPECT_TRUE(store.delete_value("Zentrivo").ok());
    EXPECT_FALSE(std::filesystem::exists(entry_path));
    store.close();
}

TEST_F(AutostartTest, TheEarlierEntryNameGoesWhenTheProgramsEntryChanges) {
    const std::filesystem::path earlier = home / "autostart" / "Zentrivo.desktop";
    const std::filesystem::path other = home / "autostart" / "Other.desktop";
    for (const bool enable : {true, false}) {
        std::filesystem::create_directories(home / "autostart");
        std::ofstream(earlier) << "[Desktop Entry]\nExec=/old/zentrivo\n";
        std::ofstream(other) << "[Desktop Entry]\nExec=/usr/bin/other\n";
        XdgAutostart store(home / "autostart");
        ASSERT_TRUE(store.open_for_set_value().ok());
        if (enable) {
            ASSERT_TRUE(store.set_string_value("Zentrivo", "\"/usr/bin/zentrivo\"").ok());
        } else {
            EXPECT_TRUE(store.delete_value("Zentrivo").ok());
        }
        EXPECT_FALSE(std::filesystem::exists(earlier)) << enable;
        EXPECT_TRUE(std::filesystem::exists(other)) << enable;
        EXPECT_EQ(std::filesystem::exists(home / "autostart" / "app.zentrivo.desktop.desktop"),
                  enable);
    }
}

TEST_F(AutostartTest, AnAbsentEntryIsReportedAsCodeTwo) {
    XdgAutostart store(home / "autostart");
    ASSERT_TRUE(store.open_for_set_value().ok());
    const SystemError absent = store.delete_value("Tamsoria");
    EXPECT_EQ(absent.code, 2u);
    EXPECT_EQ(absent.message, "No such file or directory");
}

TEST_F(AutostartTest, ExecQuotingKeepsOddPathsOneArgument) {
    struct Case {
        const char* data;
        const char* exec;
    };
    for (const Case& c : {
             Case{"\"/usr/bin/zentrivo\"", "Exec=\"/usr/bin/zentrivo\"\n"},
             Case{"/usr/bin/zentrivo", "Exec=\"/usr/bin/zentrivo\"\n"},
             Case{"\"/home/a$b/100%/z\"", "Exec=\"/home/a\\\\$b/100%%/z\"\n"},
             Case{"\"/x/say \"hi\"/z\"", "Exec=\"/x/say \\\\\"hi\\\\\"/z\"\n"},
             Case{"\"/x/back\\slash\"", "Exec=\"/x/back\\\\\\\\slash\"\n"},
         }) {
        const std::optional<std::string> entry = autostart_entry_text(c.data);
        ASSERT_TRUE(entry.has_value()) << c.data;
        EXPECT_NE(entry->find(c.exec), std::string::npos) << *entry;
    }
    EXPECT_EQ(autostart_entry_text("\"/x/new\nline\""), std::nullopt);
}

TEST_F(AutostartTest, NamesThatAreNotPlainFileNamesAreRefused) {
    XdgAutostart store(home / "autostart");
    ASSERT_TRUE(store.open_for_set_value().ok());
    EXPECT_EQ(store.set_string_value("../escape", "\"/bin/true\"").code, 22u);
    EXPECT_EQ(store.delete_value("").code, 22u);
    EXPECT_FALSE(std::filesystem::exists(home / "escape.desktop"));
}

TEST_F(AutostartTest, AFolderThatCannotBeCreatedIsAnError) {
    std::ofstream(home / "file") << "x";
    XdgAutostart store(home / "file" / "autostart");
    const SystemError refused = store.open_for_set_value();
    EXPECT_NE(refused.code, 0u);
    EXPECT_FALSE(refused.message.empty());
}

TEST_F(AutostartTest, AReplacedProgramIsNamedByItsPathWithoutTheDeletedMark) {
    std::ofstream(home / "zentrivo") << "new";
    std::ofstream(home / "odd (deleted)") << "a file really named so";
    struct Case {
        std::string link;
        std::string path;
    };
    const std::string base = home.string();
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
    XdgAutostart store;
    const Result<std::string> path = store.executable_path();
    ASSERT_TRUE(path.ok());
    EXPECT_TRUE(path->ends_with("zentrivo_linux_platform_tests")) << *path;
}

} // namespace
} // namespace zentrivo::linux_desktop
