#include "platform/windows/win32_taskbar_guard.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/windows/win32_window_shell.h"
#include "test_window.h"

namespace zentrivo::windows {
namespace {

using testing::pump_for;
using testing::RecordingWindow;

bool is_topmost(HWND window) {
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// A top-level window of one of the taskbar's classes, shown without taking the focus: what
// Explorer's taskbar looks like to the guard.
class StandInTaskbar {
public:
    StandInTaskbar(const wchar_t* class_name, bool topmost, RECT bounds) {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = class_name;
        RegisterClassExW(&window_class); // a second stand-in of the class finds it registered
        const DWORD ex_style =
            WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | (topmost ? WS_EX_TOPMOST : DWORD{0});
        window_ = CreateWindowExW(ex_style, class_name, L"", WS_POPUP, bounds.left, bounds.top,
                                  bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
    ~StandInTaskbar() { DestroyWindow(window_); }
    // The destructor destroys the window, so a copy would destroy the same handle twice.
    StandInTaskbar(const StandInTaskbar&) = delete;
    StandInTaskbar& operator=(const StandInTaskbar&) = delete;

    HWND handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

WindowDefinition overlay_definition() {
    WindowDefinition overlay;
    overlay.label = "overlay";
    overlay.title = "Zentrivo overlay";
    // The size show_overlay sets again, so the overlay covers a monitor of 1280 by 1024.
    overlay.inner_size = {1280, 1024};
    overlay.visible = false;
    overlay.focused = false;
    overlay.focusable = false;
    overlay.decorations = false;
    overlay.transparent = true;
    overlay.always_on_top = true;
    overlay.skip_taskbar = true;
    overlay.resizable = false;
    return overlay;
}

class TaskbarGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell.create_window(overlay_definition()).ok());
        application.focus();
        // The later focus checks mean something only if the application really is in front at the
        // start.
        ASSERT_EQ(GetForegroundWindow(), application.handle());
    }

    // The overlay as the core shows it over the whole monitor.
    void show_overlay() {
        ASSERT_TRUE(shell.set_position("overlay", {0, 0}).ok());
        ASSERT_TRUE(shell.set_size("overlay", {1280, 1024}).ok());
        ASSERT_TRUE(shell.set_focusable("overlay", false).ok());
        ASSERT_TRUE(shell.set_ignore_cursor_events("overlay", true).ok());
        ASSERT_TRUE(shell.show("overlay").ok());
        ASSERT_TRUE(shell.raise_topmost_without_activation("overlay").ok());
        // Lets the messages caused by showing be handled before a test changes the taskbars.
        pump_for(std::chrono::milliseconds(50));
    }

    // What Explorer does when it takes the overlay for a full-screen application.
    static void drop_topmost(HWND taskbar) {
        // Position and size are ignored because of the flags; only the place in the window order
        // changes, and with it the topmost style.
        SetWindowPos(taskbar, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_FALSE(is_topmost(taskbar));
    }

    MessageWindow main_window;

    MainThreadMailbox mailbox;
    // Refers to the window and the mailbox, so both are declared before it.
    Win32WindowShell shell{main_window, mailbox};
    RecordingWindow application{{100, 100, 700, 500}};
};

TEST_F(TaskbarGuardTest, FindsThePrimaryAndEverySecondaryTaskbar) {
    StandInTaskbar primary(L"Shell_TrayWnd", true, {0, 984, 1280, 1024});
    StandInTaskbar second(L"Shell_SecondaryTrayWnd", true, {0, 0, 10, 10});
    StandInTaskbar third(L"Shell_SecondaryTrayWnd", false, {20, 0, 30, 10});
    const std::vector<HWND> found = find_taskbar_windows();
    // Checks membership and not the exact list, because Explorer's own taskbars may be found as
    // well.
    for (HWND taskbar : {primary.handle(), second.handle(), third.handle()}) {
        EXPECT_NE(std::find(found.begin(), found.end(), taskbar), found.end());
    }
}

TEST_F(TaskbarGuardTest, TaskbarsThatLostTopmostGetItBackWhenTheOverlayHides) {
    // Four cases at once: two taskbars that lose the state at different moments, one that did not
    // have it, and one that keeps it.
    StandInTaskbar primary(L"Shell_TrayWnd", true, {0, 984, 1280, 1024});
    StandInTaskbar secondary(L"Shell_SecondaryTrayWnd", true, {0, 0, 10, 10});
    StandInTaskbar behind_windows(L"Shell_SecondaryTrayWnd", false, {20, 0, 30, 10});
    StandInTaskbar still_topmost(L"Shell_SecondaryTrayWnd", true, {40, 0, 50, 10});
    pump_for(std::chrono::milliseconds(50));
    application.focus();

    show_overlay();
    drop_topmost(primary.handle());
    // Raised again while it is up: the taskbar that already lost its state stays noted.
    ASSERT_TRUE(shell.raise_topmost_without_activation("overlay").ok());
    // Dropped after the second raise, while the primary was dropped before it; a raise that
    // started a new list would forget the primary.
    drop_topmost(secondary.handle());
    ASSERT_TRUE(shell.hide("overlay").ok());
    pump_for(std::chrono::milliseconds(50));

    EXPECT_TRUE(is_topmost(primary.handle()));
    EXPECT_TRUE(is_topmost(secondary.handle()));
    EXPECT_TRUE(is_topmost(still_topmost.handle()));
    EXPECT_FALSE(is_topmost(behind_windows.handle())) << "never made topmost by the guard";
    EXPECT_EQ(GetForegroundWindow(), application.handle());
    EXPECT_EQ(GetFocus(), application.handle());
}

TEST_F(TaskbarGuardTest, OnlyTheShowingThatNotedATaskbarRestoresIt) {
    StandInTaskbar primary(L"Shell_TrayWnd", true, {0, 984, 1280, 1024});
    pump_for(std::chrono::milliseconds(50));
    application.focus();

    show_overlay();
    // Hiding ends this showing and its notes; nothing was dropped, so there is nothing to restore.
    ASSERT_TRUE(shell.hide("overlay").ok());
    // Made non-topmost while the overlay is hidden (by the user's own setting, say): a later
    // showing neither notes nor restores it.
    drop_topmost(primary.handle());
    // The primary is already non-topmost when this showing begins, so it is not noted, and the
    // hide below must leave it as it is.
    show_overlay();
    ASSERT_TRUE(shell.hide("overlay").ok());
    pump_for(std::chrono::milliseconds(50));

    EXPECT_FALSE(is_topmost(primary.handle()));
    EXPECT_EQ(GetForegroundWindow(), application.handle());
}

} // namespace
} // namespace zentrivo::windows
