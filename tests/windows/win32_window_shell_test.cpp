/*
 * Exercises the window shell against real Win32 windows, comparing what the shell reports with
 * what the system says about the same handle. Each test creates windows from one of the two
 * definitions below, acts on them by label, and pumps messages where an effect arrives through the
 * queue. Shell, mailbox and main window live in the fixture, so every test starts with no labelled
 * window. The expectations depend on a real desktop: foreground, cursor and z-order are shared
 * system state, and several numbers assume a single 1280x1024 monitor at scale 1.
 */
#include "platform/windows/win32_window_shell.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_window.h"

namespace zentrivo::windows {
namespace {

using testing::pump_for;
using testing::pump_until;
using testing::RecordingWindow;

// Starts hidden with a fully transparent background and cannot take focus, so a test that needs it
// on screen goes through show_overlay_over. The 800x600 size is just a starting value, which that
// helper replaces.
WindowDefinition overlay_definition() {
    WindowDefinition overlay;
    overlay.label = "overlay";
    overlay.title = "Zentrivo overlay";
    overlay.inner_size = {800, 600};
    overlay.visible = false;
    overlay.focused = false;
    overlay.focusable = false;
    overlay.decorations = false;
    overlay.transparent = true;
    overlay.background = Rgba{0, 0, 0, 0};
    overlay.always_on_top = true;
    overlay.skip_taskbar = true;
    overlay.resizable = false;
    overlay.shadow = false;
    return overlay;
}

// Neither visible nor focused is set here, so tests that expect the window to appear at once and
// take the foreground rest on the defaults of WindowDefinition.
WindowDefinition settings_definition() {
    WindowDefinition settings;
    settings.label = "settings";
    settings.title = "Zentrivo";
    settings.inner_size = {960, 680};
    settings.min_inner_size = Size{760, 560};
    settings.centered = true;
    return settings;
}

class WindowShellTest : public ::testing::Test {
protected:
    // The overlay as the core shows it: placed, non-activating, click-through, raised.
    void show_overlay_over(RECT area) {
        // A failing ASSERT returns from this helper alone; the calling test carries on with its
        // own checks.
        ASSERT_TRUE(shell.set_position("overlay", {area.left, area.top}).ok());
        // The size is the difference of the edges, so {0, 0, 1280, 1024} gives 1280x1024. Right
        // and bottom must not be less than left and top, because a negative difference would wrap
        // to a huge unsigned value.
        ASSERT_TRUE(shell
                        .set_size("overlay", {static_cast<std::uint32_t>(area.right - area.left),
                                              static_cast<std::uint32_t>(area.bottom - area.top)})
                        .ok());
        ASSERT_TRUE(shell.set_focusable("overlay", false).ok());
        ASSERT_TRUE(shell.set_ignore_cursor_events("overlay", true).ok());
        ASSERT_TRUE(shell.show("overlay").ok());
        ASSERT_TRUE(shell.raise_topmost_without_activation("overlay").ok());
        // Gives the messages caused by showing and raising time to be dispatched before the caller
        // looks at foreground, focus or z-order.
        pump_for(std::chrono::milliseconds(50));
    }

    MessageWindow main_window;

    MainThreadMailbox mailbox;
    // Built from the two members above, so it must stay declared after them: members are
    // constructed in this order and destroyed in reverse, which lets the shell go first.
    Win32WindowShell shell{main_window, mailbox};
};

TEST_F(WindowShellTest, OverlayShowsWithoutActivationOnTopAndLetsClicksThrough) {
    RecordingWindow application({100, 100, 700, 500});
    application.focus();
    // Precondition for the later foreground checks: unless the application holds the foreground
    // before the overlay appears, finding it there afterwards would prove nothing.
    ASSERT_EQ(GetForegroundWindow(), application.handle());

    ASSERT_TRUE(shell.create_window(overlay_definition()).ok());
    ASSERT_TRUE(shell.disable_transitions("overlay").ok());
    EXPECT_FALSE(shell.is_visible("overlay").value());
    show_overlay_over({0, 0, 800, 600});

    HWND overlay = shell.native_handle("overlay");
    EXPECT_TRUE(IsWindowVisible(overlay));
    EXPECT_TRUE(shell.is_visible("overlay").value());
    const LONG_PTR ex_style = GetWindowLongPtrW(overlay, GWL_EXSTYLE);
    for (const LONG_PTR required : std::initializer_list<LONG_PTR>{
             WS_EX_NOACTIVATE, WS_EX_LAYERED, WS_EX_TRANSPARENT, WS_EX_TOPMOST, WS_EX_TOOLWINDOW}) {
        // Comparing with the whole mask reports each missing style separately, and the hex value
        // in the failure text tells which one.
        EXPECT_EQ(ex_style & required, required) << std::hex << required;
    }
    // The application keeps the foreground and the keyboard focus.
    EXPECT_EQ(GetForegroundWindow(), application.handle());
    // GetFocus answers for the calling thread's message queue, so this check needs the application
    // window to share that queue.
    EXPECT_EQ(GetFocus(), application.handle());
    // Topmost and above the application where they overlap.
    EXPECT_EQ(WindowFromPoint({400, 300}), application.handle()) << "hit testing skips the overlay";
    // GW_HWNDPREV steps towards the top of the z-order. Starting at the application and walking
    // until null, meeting the overlay on the way means it lies above.
    HWND above = GetWindow(application.handle(), GW_HWNDPREV);
    bool overlay_above = false;
    for (; above != nullptr; above = GetWindow(above, GW_HWNDPREV)) {
        overlay_above = overlay_above || above == overlay;
    }
    EXPECT_TRUE(overlay_above);

    // A click on the overlay's area reaches the application beneath it.
    SetCursorPos(400, 300);
    // The events carry no movement, so the click lands wherever the cursor is; SetCursorPos has to
    // come first. Point (400, 300) lies within both windows. SendInput merely queues the input,
    // hence the pumping until the button-up message is recorded.
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
    ASSERT_TRUE(pump_until([&] { return !application.messages_of({WM_LBUTTONUP}).empty(); }));
    EXPECT_EQ(GetForegroundWindow(), application.handle());

    ASSERT_TRUE(shell.hide("overlay").ok());
    EXPECT_FALSE(IsWindowVisible(overlay));
    EXPECT_FALSE(shell.is_visible("overlay").value());
}

TEST_F(WindowShellTest, OverlayFillsTheRectangleItIsGiven) {
    ASSERT_TRUE(shell.create_window(overlay_definition()).ok());
    // The rectangle covers the whole monitor. As the overlay has no decorations, its inner size
    // must equal the full rectangle, with nothing lost to a frame.
    show_overlay_over({0, 0, 1280, 1024});
    EXPECT_EQ(shell.outer_position("overlay").value(), (Point{0, 0}));
    EXPECT_EQ(shell.inner_size("overlay").value(), (Size{1280, 1024}));
}

TEST_F(WindowShellTest, SettingsWindowIsCentredFocusedAndKeepsItsMinimumSize) {
    ASSERT_TRUE(shell.create_window(settings_definition()).ok());
    pump_for(std::chrono::milliseconds(50));
    HWND settings = shell.native_handle("settings");
    EXPECT_TRUE(shell.is_visible("settings").value());
    EXPECT_EQ(shell.inner_size("settings").value(), (Size{960, 680}));
    EXPECT_EQ(GetForegroundWindow(), settings);

    RECT outer{};
    GetWindowRect(settings, &outer);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(settings, MONITOR_DEFAULTTOPRIMARY), &info);
    // Compares midpoints with the work area, which leaves out the taskbar. The tolerance of 1
    // absorbs integer halving: edges 159 and 1120 give 639, while a work area 1280 wide gives 640.
    EXPECT_NEAR((outer.left + outer.right) / 2, (info.rcWork.left + info.rcWork.right) / 2, 1);
    EXPECT_NEAR((outer.top + outer.bottom) / 2, (info.rcWork.top + info.rcWork.bottom) / 2, 1);

    // Dragging the frame smaller stops at the minimum inner size.
    MINMAXINFO limits{};
    // ptMinTrackSize is an outer size, frame included. Resizing the window to exactly that must
    // leave an inner area of 760x560; a limit that ignored the frame would leave less.
    SendMessageW(settings, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    SetWindowPos(settings, nullptr, 0, 0, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(shell.inner_size("settings").value(), (Size{760, 560}));
}

TEST_F(WindowShellTest, CloseHandlerCanKeepTheWindow) {
    ASSERT_TRUE(shell.create_window(settings_definition()).ok());
    int requests = 0;
    // The handler hides the window itself and then refuses the close, which is why the window
    // still exists below but is no longer visible.
    shell.set_close_handler("settings", [&] {
        ++requests;
        (void)shell.hide("settings");
        return CloseDecision::refuse;
    });
    // Sent from the thread that created the window, so the window procedure runs before
    // SendMessageW returns and the count can be checked without pumping.
    SendMessageW(shell.native_handle("settings"), WM_CLOSE, 0, 0);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(shell.has_window("settings"));
    EXPECT_FALSE(shell.is_visible("settings").value());
    ASSERT_TRUE(shell.show("settings").ok());
    EXPECT_TRUE(shell.is_visible("settings").value());
}

TEST_F(WindowShellTest, AnotherThreadPostsAndTheMainThreadDoesTheWorkInOrder) {
    ASSERT_TRUE(shell.create_window(settings_definition()).ok());
    // The program's answer to each request, here: a hide hides the settings window, and every
    // request notes itself.
    std::vector<std::string> ran;
    // The vector has no lock. That works because the handler is expected to run on this thread
    // while it pumps; the posting thread never touches it.
    mailbox.set_request_handler([&](HookRequest request) {
        if (request == HookRequest::hide_overlay) {
            ran.push_back("hide");
            (void)shell.hide("settings");
        } else {
            ran.push_back("back");
        }
    });
    std::thread hook([&] {
        mailbox.post_request(HookRequest::hide_overlay);
        // A burst of page events (there is no page to take them here) between two requests.
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(mailbox.post_event("overlay-key", R"({"key":"A"})"));
        }
        mailbox.post_request(HookRequest::send_back);
    });
    // Nothing is pumped before the join, so posting must not wait for the handler, or this would
    // hang. It also ensures both requests are queued before the visibility checks.
    hook.join();
    EXPECT_TRUE(IsWindowVisible(shell.native_handle("settings"))) << "hidden later, on this thread";
    EXPECT_TRUE(shell.is_visible("settings").value());
    ASSERT_TRUE(pump_until([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"hide", "back"}));
    EXPECT_FALSE(shell.is_visible("settings").value());
}

TEST_F(WindowShellTest, UnknownLabelsFailWithTheShellsText) {
    EXPECT_FALSE(shell.has_window("overlay"));
    // The exact text matters here: the unknown label is appended to a fixed prefix.
    EXPECT_EQ(shell.show("overlay").error(), "window not found: overlay");
    EXPECT_FALSE(shell.raise_topmost_without_activation("overlay").ok());
    EXPECT_FALSE(shell.inner_size("overlay").ok());
}

TEST_F(WindowShellTest, MonitorsAndPointer) {
    Displays& displays = shell;
    const auto monitors = displays.available_monitors();
    ASSERT_TRUE(monitors.ok());
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(monitors->size(), 1u) << "Wine always has one monitor";
    const Monitor& only = monitors->front();
    EXPECT_EQ(only.position, (Point{0, 0}));
    EXPECT_EQ(only.size, (Size{1280, 1024}));
    EXPECT_DOUBLE_EQ(only.scale_factor, 1.0);

    SetCursorPos(321, 123);
    const auto cursor = displays.cursor_position();
    ASSERT_TRUE(cursor.ok());
    EXPECT_EQ(cursor->x, 321);
    EXPECT_EQ(cursor->y, 123);

    // Right and bottom edges are exclusive: 1279.9 is inside, 1280 is outside. A point off the
    // monitor is a successful result holding an empty optional, not an error. The value -1.5 stays
    // negative even when truncated, whereas -0.5 would become 0 and count as inside.
    EXPECT_TRUE(displays.monitor_from_point({1279.9, 1023.9}).value().has_value());
    EXPECT_FALSE(displays.monitor_from_point({1280, 0}).value().has_value());
    EXPECT_FALSE(displays.monitor_from_point({-0.5 - 1, 10}).value().has_value());
    EXPECT_FALSE(displays.monitor_from_point({1e12, -1e12}).value().has_value()) << "saturated";
    EXPECT_EQ(displays.primary_monitor().value()->size, (Size{1280, 1024}));
}

TEST_F(WindowShellTest, ExitRequestEndsTheMessageLoopWithItsCode) {
    shell.request_exit(7);
    MSG message{};
    // GetMessageW returns 0 on WM_QUIT and -1 on error, so the test for a positive value ends the
    // loop in both cases. WM_QUIT carries the exit code in wParam.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    EXPECT_EQ(message.wParam, 7u);
}

} // namespace
} // namespace zentrivo::windows
