// The whole program with the stand-in runtime registered the way an installed runtime is: it must
// find the runtime by itself, start it again when the first start fails on the way (as when the
// runtime is updated meanwhile), give both windows their page from the embedded bundle, answer a
// page's command, and end when another program asks it to, keeping the runtime loaded to the end.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/windows/win32_message_window.h"
#include "platform/windows/win32_quit_request.h"
#include "platform/windows/win32_unique_handle.h"
#include "standin_runtime.h"

namespace zentrivo::windows {
namespace {

#ifdef ZENTRIVO_PROGRAM
std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ProgramWithInstalledRuntime, ShowsItsPagesAfterAFailedStartAndQuitsWhenAsked) {
    testing::StandInInstallation installation;
    installation.register_folder(true, installation.install(L"131.0.2903.70"));
    const std::filesystem::path log = installation.root() / L"standin.log";
    SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_LOG", log.c_str());
    SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_PAGE_CALL",
                            LR"({"kind":"invoke","id":1,"command":"get_config","args":{}})");
    SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_FAILED_STARTS", L"1");

    std::wstring command_line = L"\"" + std::wstring(ZENTRIVO_PROGRAM) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(ZENTRIVO_PROGRAM, command_line.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &started));
    CloseHandle(started.hThread);
    UniqueKernelHandle process(started.hProcess);
    SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_LOG", nullptr);
    SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_PAGE_CALL", nullptr);
    SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_FAILED_STARTS", nullptr);

    // Both pages loaded and each answered its call: two replies.
    std::string text;
    for (int attempt = 0; attempt < 600; ++attempt) {
        text = read_text(log);
        std::size_t replies = 0;
        for (std::size_t at = text.find(R"("kind":"reply")"); at != std::string::npos;
             at = text.find(R"("kind":"reply")", at + 1)) {
            ++replies;
        }
        if (replies >= 2 || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
            break;
        }
        Sleep(50);
    }
    // Asked the way the installer asks; the program ends by itself with status 0.
    HWND running =
        FindWindowExW(HWND_MESSAGE, nullptr, MessageWindow::CLASS_NAME, L"app.zentrivo.desktop");
    ASSERT_NE(running, nullptr);
    PostMessageW(running, quit_request_message(), 0, 0);
    if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 10000);
        ADD_FAILURE() << "the program did not end when asked to";
    }
    DWORD exit_code = 1;
    GetExitCodeProcess(process.get(), &exit_code);
    EXPECT_EQ(exit_code, DWORD{0});
    text = read_text(log);

    // The first start failed after it began; one more search and start succeeded.
    EXPECT_EQ(testing::lines_starting(lines_of(text), "CreateWebViewEnvironmentWithOptionsInternal")
                  .size(),
              2u)
        << text;
    EXPECT_NE(text.find("EnvironmentFailed"), std::string::npos) << text;
    // The runtime stayed loaded until the process itself ended.
    EXPECT_EQ(text.find("Unloaded before the process ended"), std::string::npos) << text;
    EXPECT_NE(text.find("Unloaded at process end"), std::string::npos) << text;
    EXPECT_NE(text.find("kind=0"), std::string::npos) << text;
    EXPECT_NE(text.find("target=131.0.2903.70"), std::string::npos) << text;
    for (const char* view : {" view=0 ", " view=1 "}) {
        EXPECT_NE(text.find(std::string("WebResourceRequested") + view +
                            "uri=https://zentrivo.localhost/index.html status=200"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("NavigationCompleted") + view + "success=1"),
                  std::string::npos)
            << text;
    }
    // The answer is the settings record itself.
    EXPECT_NE(text.find(R"({"kind":"reply","id":1,"ok":true,"value":{)"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("QueryInterfaceRefused"), std::string::npos) << text;
    EXPECT_EQ(text.find("PreconditionBroken"), std::string::npos) << text;
    EXPECT_EQ(text.find("Unexpected"), std::string::npos) << text;
    EXPECT_EQ(text.find("PostWebMessageAsJson dropped"), std::string::npos) << text;
}
#endif

} // namespace
} // namespace zentrivo::windows
