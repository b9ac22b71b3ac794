#include "platform/windows/webview2/webview_runtime.h"

#include <optional>

#include <gtest/gtest.h>

#include "platform/windows/com_apartment.h"
#include "platform/windows/text_encoding.h"
#include "standin_runtime.h"
#include "test_window.h"

namespace zentrivo::windows::webview2 {
namespace {

using testing::line_of;
using testing::lines_starting;
using testing::pump_until;
using testing::standin_record;
using testing::StandInInstallation;

TEST(RuntimeVersion, ReadsFourNumbersAndOrdersThem) {
    EXPECT_EQ(parse_runtime_version(L"131.0.2903.70")->text(), L"131.0.2903.70");
    for (const wchar_t* bad : {L"", L"131", L"131.0.2903", L"131.0.2903.70.1", L"131..2903.70",
                               L"131.0.2903.70.", L"a.b.c.d", L" 1.2.3.4", L"1234567890.0.0.0"}) {
        EXPECT_FALSE(parse_runtime_version(bad)) << to_utf8(bad);
    }
    EXPECT_TRUE(parse_runtime_version(L"0.0.0.0")->is_zero());
    EXPECT_LT(*parse_runtime_version(L"99.0.9999.99"), *parse_runtime_version(L"131.0.2903.70"));
    EXPECT_LT(*parse_runtime_version(L"131.0.2903.9"), *parse_runtime_version(L"131.0.2903.70"));
}

// What one start of the runtime gave: the stand-in's record of the call, or the text shown.
struct StartOutcome {
    std::string call;
    std::optional<std::string> unavailable;
    std::optional<RuntimeInstallation> runtime;
};

class RuntimeDiscoveryTest : public ::testing::Test {
protected:
    StartOutcome start() {
        StartOutcome outcome;
        WebViewRuntime runtime;
        bool answered = false;
        runtime.create_environment(
            installation.root() / L"data", [&](ICoreWebView2Environment*) { answered = true; },
            [&](const std::string& reason) {
                answered = true;
                outcome.unavailable = reason;
            });
        EXPECT_TRUE(pump_until([&] { return answered; }));
        const auto calls =
            lines_starting(standin_record(), "CreateWebViewEnvironmentWithOptionsInternal");
        if (!calls.empty()) {
            outcome.call = calls.front();
        }
        outcome.runtime = runtime.started_runtime();
        return outcome;
    }

    ComApartment apartment;
    StandInInstallation installation;
};

TEST_F(RuntimeDiscoveryTest, FindsTheRuntimeWhereItsInstallerRecordsIt) {
    struct Case {
        const char* name;
        bool machine;
        bool by_folder; // the EBWebView folder, or else the pv version with the standard folder
    };
    for (const Case& c :
         {Case{"machine folder", true, true}, Case{"user folder", false, true},
          Case{"machine version", true, false}, Case{"user version", false, false}}) {
        SCOPED_TRACE(c.name);
        StandInInstallation fresh;
        if (c.by_folder) {
            fresh.register_folder(c.machine, fresh.install(L"131.0.2903.70"));
        } else {
            fresh.register_version(c.machine, L"131.0.2903.70", true);
        }
        const StartOutcome outcome = start();
        ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
        EXPECT_NE(outcome.call.find("first=1 kind=0"), std::string::npos) << outcome.call;
        EXPECT_NE(outcome.call.find("target=131.0.2903.70"), std::string::npos) << outcome.call;
        EXPECT_NE(outcome.call.find("131.0.2903.70\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"),
                  std::string::npos)
            << outcome.call;
        EXPECT_NE(outcome.call.find("zentrivo-standin\\data"), std::string::npos) << outcome.call;
    }
}

TEST_F(RuntimeDiscoveryTest, PrefersTheNewestInstalledVersion) {
    installation.register_folder(true, installation.install(L"machine\\120.0.2210.91"));
    installation.register_folder(false, installation.install(L"user\\131.0.2903.70"));
    EXPECT_NE(start().call.find("user\\131.0.2903.70"), std::string::npos);

    installation.register_folder(true, installation.install(L"machine\\132.0.1.2"));
    EXPECT_NE(start().call.find("machine\\132.0.1.2"), std::string::npos);
}

TEST_F(RuntimeDiscoveryTest, PassesOverMissingFoldersAndUninstalledVersions) {
    installation.register_folder(true, installation.install(L"machine\\140.0.0.1", false));
    installation.register_version(true, L"0.0.0.0", false);
    installation.register_folder(false, installation.install(L"user\\131.0.2903.70"));
    const StartOutcome outcome = start();
    ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
    EXPECT_NE(outcome.call.find("user\\131.0.2903.70"), std::string::npos) << outcome.call;
}

TEST_F(RuntimeDiscoveryTest, AFixedFolderNamedByTheVariableComesFirst) {
    installation.register_folder(false, installation.install(L"user\\131.0.2903.70"));
    installation.set_fixed_folder(installation.install(L"fixed runtime"));
    const StartOutcome outcome = start();
    ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
    EXPECT_NE(outcome.call.find("kind=1"), std::string::npos) << outcome.call;
    // The folder's name is no version: the version comes from the DLL itself.
    EXPECT_NE(outcome.call.find("target=120.0.2210.91"), std::string::npos) << outcome.call;
    EXPECT_NE(outcome.call.find("fixed runtime\\EBWebView"), std::string::npos) << outcome.call;
    ASSERT_TRUE(outcome.runtime);
    EXPECT_EQ(outcome.runtime->kind, RUNTIME_FIXED_FOLDER);
}

TEST_F(RuntimeDiscoveryTest, WithoutARuntimeTheTextSaysWhereItLooked) {
    installation.register_folder(true, installation.install(L"machine\\131.0.2903.70", false));
    installation.register_version(false, L"0.0.0.0", false);
    installation.set_fixed_folder(installation.root() / L"nowhere");
    const StartOutcome outcome = start();
    ASSERT_TRUE(outcome.unavailable);
    const std::string& text = *outcome.unavailable;
    for (const char* named :
         {"WebView2 Runtime", "WebView2Loader.dll", "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
          "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\"
          "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5} EBWebView names",
          "machine\\131.0.2903.70, which has no EBWebView\\x64\\EmbeddedBrowserWebView.dll",
          "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\"
          "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5} pv is 0.0.0.0",
          "Install the WebView2 Runtime from Microsoft"}) {
        EXPECT_NE(text.find(named), std::string::npos) << named << "\n in: " << text;
    }
}

} // namespace
} // namespace zentrivo::windows::webview2
