/*
 * Runs the application host from start to end with real windows and checks its status, its
 * reported failures and the order of its run events. The setup callback does most of the work: it
 * is called during the run, when the windows already exist, and it triggers whatever the test is
 * about. A run lasts until something ends it, so a test must either request an exit, cause one, or
 * let setup fail. Two tests first call hand_over_to_running_copy and then reach the host from
 * another thread or through a second host.
 */
#include "platform/windows/win32_application_host.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/windows/win32_quit_request.h"
#include "platform/windows/win32_text_encoding.h"
#include "test_window.h"

namespace zentrivo::windows {
namespace {

// The members refer to each other, so their order matters: the window and the mailbox are built
// before the shell, the shortcuts and the host that use them, and are destroyed after them.
class ApplicationHostTest : public ::testing::Test {
protected:
    ApplicationHostTest() {
        host.set_failure_reporter([this](const std::string& text) { reported.push_back(text); });
        WindowDefinition settings;
        settings.label = "settings";
        settings.title = "Zentrivo";
        settings.inner_size = {960, 680};
        WindowDefinition overlay;
        overlay.label = "overlay";
        overlay.inner_size = {800, 600};
        overlay.visible = false;
        overlay.focusable = false;
        overlay.transparent = true;
        config.product_name = "Zentrivo";
        // Two tests assert that hand_over_to_running_copy returns false for this string, so no
        // other program on the machine may be running under it.
        config.identifier = "app.zentrivo.desktop.hosttest";
        config.windows = {settings, overlay};
    }

    MessageWindow main_window;

    MainThreadMailbox mailbox;
    Win32WindowShell shell{main_window, mailbox};
    Win32ShortcutService shortcuts{main_window};
    Win32ApplicationHost host{main_window, shell, shortcuts};
    ShellConfig config;
    std::vector<std::string> reported;
    std::vector<RunEvent> events;
};

TEST_F(ApplicationHostTest, CreatesWindowsRunsSetupAndEndsOnExitRequest) {
    HostCallbacks callbacks;
    bool windows_existed_at_setup = false;
    callbacks.setup = [&] {
        windows_existed_at_setup = shell.has_window("settings") && shell.has_window("overlay");
        // The exit is requested while setup is still running. Status 3 shows that run returns the
        // requested value, which 0 could not tell from a default.
        shell.request_exit(3);
        return success();
    };
    callbacks.on_run_event = [&](RunEvent event) { events.push_back(event); };

    const Result<int> status = host.run(config, callbacks);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(status.value(), 3);
    EXPECT_TRUE(windows_existed_at_setup);
    EXPECT_EQ(events, (std::vector<RunEvent>{RunEvent::exit_requested, RunEvent::exit}));
    EXPECT_TRUE(reported.empty());
}

TEST_F(ApplicationHostTest, WithoutWebViewTheWindowsSayWhyAndTheRestRuns) {
    HostCallbacks callbacks;
    std::wstring shown;
    callbacks.setup = [&] {
        // The text is fetched while the window exists and kept for the checks after run has
        // returned.
        shown = shell.placeholder("settings");
        shell.request_exit(0);
        return success();
    };
    ASSERT_TRUE(host.run(config, callbacks).ok());
    EXPECT_NE(shown.find(L"WebView2 Runtime"), std::wstring::npos);
    EXPECT_NE(shown.find(L"WebView2Loader.dll"), std::wstring::npos);
}

TEST_F(ApplicationHostTest, SetupFailureIsReportedAndReturned) {
    HostCallbacks callbacks;
    // Setup requests no exit here, so run has to end by itself on the failure. The same text must
    // come back as the error and reach the reporter exactly once.
    callbacks.setup = [] { return failure("Unable to install the Windows keyboard hook"); };
    const Result<int> status = host.run(config, callbacks);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Unable to install the Windows keyboard hook");
    EXPECT_EQ(reported, std::vector<std::string>{"Unable to install the Windows keyboard hook"});
}

TEST_F(ApplicationHostTest, EndOfSessionDeliversTheExitEventsOnce) {
    HostCallbacks callbacks;
    callbacks.on_run_event = [&](RunEvent event) { events.push_back(event); };
    callbacks.setup = [&] {
        HWND settings = shell.native_handle("settings");
        // SendMessageW returns only when the window has handled the message, so the end of the
        // session is dealt with before the exit request below. That request is a second reason to
        // end, yet the events must still come as one pair.
        EXPECT_EQ(SendMessageW(settings, WM_QUERYENDSESSION, 0, 0), TRUE);
        SendMessageW(settings, WM_ENDSESSION, TRUE, 0);
        shell.request_exit(0);
        return success();
    };
    ASSERT_TRUE(host.run(config, callbacks).ok());
    EXPECT_EQ(events, (std::vector<RunEvent>{RunEvent::exit_requested, RunEvent::exit}));
}

TEST_F(ApplicationHostTest, AQuitRequestFromAnotherProgramEndsItAsTheTraysExitDoes) {
    ASSERT_FALSE(host.hand_over_to_running_copy(config.identifier));
    HostCallbacks callbacks;
    callbacks.on_run_event = [&](RunEvent event) { events.push_back(event); };
    callbacks.setup = [&] {
        // Should the request go unheard, the loop still ends, with a status that says so.
        SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
        // Found and asked the way the installer does it, from another thread; the parameters of
        // the message are the sender's to choose and change nothing.
        std::thread([identifier = to_utf16(config.identifier)] {
            // Message-only windows are not among the top-level ones, so the search needs
            // HWND_MESSAGE as the parent. Both the class and the window text, here the identifier,
            // must match.
            HWND running =
                FindWindowExW(HWND_MESSAGE, nullptr, MessageWindow::CLASS_NAME, identifier.c_str());
            EXPECT_NE(running, nullptr);
            // Posting only queues the message. Sending it would make this thread wait for the
            // host's thread, which is itself waiting in join.
            EXPECT_TRUE(PostMessageW(running, quit_request_message(), 7, 0x1234));
        }).join();
        return success();
    };
    const Result<int> status = host.run(config, callbacks);
    ASSERT_TRUE(status.ok()) << status.error();
    // 0 tells the quit request from the timer, which would have ended the loop with 99.
    EXPECT_EQ(status.value(), 0);
    // The exit events release a held mouse button, as after the tray's Exit.
    EXPECT_EQ(events, (std::vector<RunEvent>{RunEvent::exit_requested, RunEvent::exit}));
}

TEST_F(ApplicationHostTest, SecondCopyIsHandedToTheFirst) {
    int second_instances = 0;
    ASSERT_FALSE(host.hand_over_to_running_copy(config.identifier));
    HostCallbacks callbacks;
    // This is the only place that requests an exit, so the run ends once the first host has heard
    // of the second.
    callbacks.on_second_instance = [&] {
        ++second_instances;
        shell.request_exit(0);
    };
    callbacks.setup = [&] {
        // The second copy lives in the same process with a window, mailbox and shell of its own,
        // all destroyed when setup returns.
        MessageWindow other_window;
        MainThreadMailbox other_mailbox;
        Win32WindowShell other_shell{other_window, other_mailbox};
        Win32ShortcutService other_shortcuts{other_window};
        Win32ApplicationHost second{other_window, other_shell, other_shortcuts};
        EXPECT_TRUE(second.hand_over_to_running_copy(config.identifier));
        return success();
    };
    ASSERT_TRUE(host.run(config, callbacks).ok());
    EXPECT_EQ(second_instances, 1);
}

} // namespace
} // namespace zentrivo::windows
