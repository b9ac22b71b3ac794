/*
 * Runs the GTK window shell on a real X display and checks its windows, its page bridge and its
 * calls from other threads. One shell, started once, serves all the fixture's tests; its pages
 * call the command "report", whose handler stores each value under "window:name", and the tests
 * wait for such keys before they read them. Waiting also lets the main loop turn, so a wait on a
 * condition that stays false simply gives pending work time to happen. Reports and windows outlive
 * a test, so a test that needs a fresh report erases the old one first and closes the windows it
 * created.
 */
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <set>
#include <thread>
#include <unistd.h>

#include "platform/linux/bundle_scheme.h"
#include "platform/linux/gtk_window_shell.h"
#include "platform/linux/x11_api.h"
#include "x_test_support.h"

namespace zentrivo::linux_desktop {
namespace {

using testing::wait_for;

// The page reports what it sees through the bridge itself, with the command "report".
constexpr const char* probe_page =
    R"HTML(<!doctype html><meta charset="utf-8"><title>probe</title><script>
const host = window.__ZENTRIVO_HOST__;
const report = (name, value) => host.invoke("report", { name, value });
report("paints", typeof host.showPicture);
report("label", host.label);
host.invoke("echo", { x: 1, text: "é" }).then((v) => report("echo", v));
host.invoke("fail", {}).catch((e) => report("fail", e));
host.invoke("nope").catch((e) => report("unknown", e));
host.listen("ping", (e) => report("ping", e));
const early = [];
host.listen("early", (e) => { early.push(e.payload); if (early.length === 3) report("early", early); });
report("open", String(window.open("zentrivo://app/index.html")));
host.listen("navigate", (e) => { location.href = e.payload; });
document.addEventListener("visibilitychange", () => report("visibility", document.visibilityState));
report("ready", true);
</script>)HTML";

// The overlay's page runs without a web view, as a script in JavaScriptCore: this one reports the
// same way, and what the program tells it of its visibility.
constexpr const char* overlay_probe_script = R"JS(
var ZentrivoOverlay = {
  startOverlay() {
    const host = window.__ZENTRIVO_HOST__;
    const report = (name, value) => host.invoke("report", { name, value });
    report("paints", typeof host.showPicture);
    report("label", host.label);
    host.invoke("echo", { x: 1, text: "é" }).then((v) => report("echo", v));
    host.invoke("fail", {}).catch((e) => report("fail", e));
    host.listen("ping", (e) => report("ping", e));
    const early = [];
    host.listen("early", (e) => { early.push(e.payload); if (early.length === 3) report("early", early); });
    report("ready", true);
    return { setVisible: (visible) => report("visibility", visible ? "visible" : "hidden") };
  },
};
)JS";

// The state is static because the suite's set-up is static and the shell's callbacks, which
// capture nothing, must reach it. The objects are not deleted here, so they stay valid for
// callbacks that arrive after the last test.
class WindowShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returns false where no display can be opened, so the suite fails with a message instead
        // of ending the process.
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        // Comes before the shell, which is built on it; both stay alive together.
        mailbox_ = new MainThreadMailbox();
        shell_ = new GtkWindowShell(*mailbox_);
        // The program's answer to a posted hide, here: the window the test names is hidden.
        mailbox_->set_request_handler([](HookRequest request) {
            // The result is dropped on purpose: a hide may be handled when its target is already
            // closed or not yet created, as happens in the test that re-creates a window.
            if (request == HookRequest::hide_overlay) {
                (void)shell_->hide(hide_target_);
            }
        });
        reports_ = new nlohmann::json(nlohmann::json::object());
        ShellConfig config;
        // Answers one path with the overlay's script and any other with the probe page, so each
        // ordinary window loads the same probe whatever address it asks for.
        config.serve_page_asset = [](std::string_view path) {
            if (path == OVERLAY_SCRIPT_PATH) {
                return PageAsset{overlay_probe_script, "text/javascript; charset=utf-8"};
            }
            return PageAsset{probe_page, "text/html"};
        };
        WindowDefinition probe;
        probe.label = "probe";
        probe.inner_size = {400, 300};
        probe.visible = true;
        WindowDefinition overlay;
        overlay.label = "overlay";
        overlay.inner_size = {800, 600};
        // Starts hidden, unlike the probe, yet its script must run and report all the same; the
        // tests wait for "overlay:ready" without showing it.
        overlay.visible = false;
        overlay.focused = false;
        overlay.focusable = false;
        overlay.decorations = false;
        overlay.transparent = true;
        overlay.always_on_top = true;
        overlay.skip_taskbar = true;
        // The one setting that gives a page host.showPicture; the probe leaves it unset, and the
        // first test compares the two.
        overlay.paints_natively = true;
        config.windows = {probe, overlay};
        const Status started = shell_->start(
            config,
            [](std::string_view command, const nlohmann::json& args,
               std::string_view window) -> std::optional<CommandReply> {
                // The key joins window and name, as in "probe:label", so both pages can report the
                // same name. A later report under the same key replaces the earlier one.
                if (command == "report") {
                    (*reports_)[std::string(window) + ":" + args["name"].get<std::string>()] =
                        args["value"];
                    return CommandReply::success();
                }
                if (command == "echo") {
                    return CommandReply::success(args);
                }
                if (command == "fail") {
                    return CommandReply::error("it failed on purpose");
                }
                // No reply at all means that the command is unknown, which the shell turns into
                // the error text checked for "nope"; a known command that fails returns an error
                // reply instead.
                return std::nullopt;
            },
            [](int code) { exit_code_ = code; });
        ASSERT_TRUE(started.ok());
        // Sent while the pages are still loading: they must arrive all the same, in order.
        for (const char* payload : {"1", "2", "3"}) {
            // The payload is JSON text, so "1" reaches the page as the number 1 and the three
            // together are reported as [1,2,3].
            ASSERT_TRUE(shell_->emit("early", payload).ok());
        }
    }

    static bool has_report(const std::string& key) { return reports_->contains(key); }
    // Reading a key that is absent inserts a null under it, after which has_report says true. Wait
    // for the key first, or compare with a value that null cannot equal.
    static const nlohmann::json& report(const std::string& key) { return (*reports_)[key]; }

    static inline MainThreadMailbox* mailbox_ = nullptr;
    static inline GtkWindowShell* shell_ = nullptr;
    // Set on the main thread before another thread posts a hide.
    static inline const char* hide_target_ = nullptr;
    static inline nlohmann::json* reports_ = nullptr;
    // Stays at -1 until the shell asks to exit, so a test that still finds -1 knows that closing
    // its window did not end the program.
    static inline int exit_code_ = -1;
};

TEST_F(WindowShellTest, PagesGetTheBridgeBeforeTheirFirstScript) {
    // The long limit covers the start of the web processes and the first page load; later waits in
    // this test use the default.
    ASSERT_TRUE(wait_for([] { return has_report("probe:ready") && has_report("probe:echo"); },
                         std::chrono::seconds(20)));
    EXPECT_EQ(report("probe:label"), "probe");
    EXPECT_EQ(report("probe:echo"), (nlohmann::json{{"x", 1}, {"text", "é"}}));
    ASSERT_TRUE(wait_for([] { return has_report("probe:fail") && has_report("probe:unknown"); }));
    EXPECT_EQ(report("probe:fail"), "it failed on purpose");
    EXPECT_EQ(report("probe:unknown"), "Unknown command `nope`: Zentrivo has no such command");
    // The page wraps the result of window.open in String, so a refused window arrives as the text
    // "null".
    EXPECT_EQ(report("probe:open"), "null");
    ASSERT_TRUE(wait_for([] { return has_report("overlay:ready"); }, std::chrono::seconds(20)));
    EXPECT_EQ(report("overlay:label"), "overlay");
    ASSERT_TRUE(wait_for([] { return has_report("overlay:echo") && has_report("overlay:fail"); }));
    EXPECT_EQ(report("overlay:echo"), (nlohmann::json{{"x", 1}, {"text", "é"}}));
    EXPECT_EQ(report("overlay:fail"), "it failed on purpose");
    // Only the window whose definition declares that it paints natively takes pictures.
    EXPECT_EQ(report("probe:paints"), "undefined");
    EXPECT_EQ(report("overlay:paints"), "function");
}

TEST_F(WindowShellTest, EventsSentBeforeAPageIsReadyArriveInOrder) {
    ASSERT_TRUE(wait_for([] { return has_report("probe:early") && has_report("overlay:early"); },
                         std::chrono::seconds(20)));
    EXPECT_EQ(report("probe:early"), nlohmann::json::parse("[1,2,3]"));
    EXPECT_EQ(report("overlay:early"), nlohmann::json::parse("[1,2,3]"));
}

TEST_F(WindowShellTest, EventsReachEveryPageAndPagesCannotLeaveTheBundle) {
    ASSERT_TRUE(wait_for([] { return has_report("probe:ready") && has_report("overlay:ready"); },
                         std::chrono::seconds(20)));
    // The payload holds a closing script tag: pasted unescaped into a script element it would end
    // that element, so it must come back as plain text.
    ASSERT_TRUE(shell_->emit("ping", R"({"n":1,"s":"</script>"})").ok());
    ASSERT_TRUE(wait_for([] { return has_report("probe:ping") && has_report("overlay:ping"); }));
    EXPECT_EQ(report("probe:ping"),
              (nlohmann::json{{"event", "ping"}, {"payload", {{"n", 1}, {"s", "</script>"}}}}));
    // Refused because it is script and not JSON: a payload must parse as a value before it may
    // reach a page.
    EXPECT_FALSE(shell_->emit("ping", "alert(1)").ok());

    // A navigation elsewhere is refused: the same document keeps answering afterwards.
    reports_->erase("probe:ping");
    ASSERT_TRUE(shell_->emit("navigate", R"("data:text/html,<p>elsewhere")").ok());
    ASSERT_TRUE(shell_->emit("navigate", R"("http://127.0.0.1:9/")").ok());
    // The pause leaves the web process time to act on its own, and the wait after it lets the main
    // loop handle what came of it. Only then is the ping sent, so an answer proves that the
    // document outlived both navigations.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    wait_for([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(shell_->emit("ping", "2").ok());
    ASSERT_TRUE(wait_for([] { return has_report("probe:ping"); }));
    EXPECT_EQ(report("probe:ping")["payload"], 2);
}

TEST_F(WindowShellTest, WindowsAreFoundByLabelAndPlacedInPhysicalPixels) {
    EXPECT_TRUE(shell_->has_window("overlay"));
    EXPECT_FALSE(shell_->has_window("missing"));
    // An unknown label gives an error, not a silent success.
    EXPECT_FALSE(shell_->show("missing").ok());
    EXPECT_EQ(shell_->is_visible("overlay").value(), false);
    EXPECT_EQ(shell_->is_visible("probe").value(), true);

    ASSERT_TRUE(shell_->set_position("overlay", {0, 0}).ok());
    ASSERT_TRUE(shell_->set_size("overlay", {1920, 1080}).ok());
    ASSERT_TRUE(shell_->set_ignore_cursor_events("overlay", true).ok());
    ASSERT_TRUE(shell_->show("overlay").ok());
    ASSERT_TRUE(shell_->raise_topmost_without_activation("overlay").ok());
    // The window requests are asynchronous on X11, so the readings below need some turns of the
    // main loop first.
    wait_for([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(shell_->outer_position("overlay").value(), (Point{0, 0}));
    EXPECT_EQ(shell_->inner_size("overlay").value(), (Size{1920, 1080}));
    EXPECT_EQ(shell_->is_visible("overlay").value(), true);

    // Another thread posts the hide; the main thread does it at its next turn.
    hide_target_ = "overlay";
    // Joining proves that the request was posted before the next line looks. The main loop has not
    // turned since, so the window must still be visible; the wait that follows turns it and the
    // hide takes place.
    std::thread([] { mailbox_->post_request(HookRequest::hide_overlay); }).join();
    EXPECT_TRUE(shell_->is_visible("overlay").value()) << "nothing happens off the main thread";
    EXPECT_TRUE(wait_for([] { return !shell_->is_visible("overlay").value(); }));
}

// Where the server has the overlay's X window, and whether any of it lies over the screen.
struct ServerPlace {
    Point position;
    bool over_screen = false;
};

// The window must be realized, as it has no X window before that. The server gives x and y
// relative to the parent window, so they are screen positions only while that parent is the root
// window.
ServerPlace server_place(GtkWindow* window) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window))),
                         &attributes);
    const int screen_width = DisplayWidth(display, DefaultScreen(display));
    const int screen_height = DisplayHeight(display, DefaultScreen(display));
    // Edges that merely touch do not count: a window 1920 wide at x -1920 ends at 0, and one at x
    // 1920 starts just past a screen of that width, so both are off it.
    const bool over = attributes.x < screen_width && attributes.y < screen_height &&
                      attributes.x + attributes.width > 0 && attributes.y + attributes.height > 0;
    // A window that is not viewable covers nothing wherever it lies, so both conditions are
    // needed.
    return {{attributes.x, attributes.y}, attributes.map_state == IsViewable && over};
}

// The overlay's window may stay mapped while hidden, but then nothing of it is over the screen,
// its page is told it is hidden, and it keeps the place it shows at.
TEST_F(WindowShellTest, AHiddenOverlayIsOffTheScreenAndKeepsItsPlace) {
    ASSERT_TRUE(wait_for([] { return has_report("overlay:ready"); }, std::chrono::seconds(20)));
    GtkWindow* overlay = shell_->native_window("overlay");
    ASSERT_NE(overlay, nullptr);
    // Gives the server and the main loop 300 ms before the place is read; without it the checks
    // could see the state before the request.
    const auto settle = [] { wait_for([] { return false; }, std::chrono::milliseconds(300)); };
    ASSERT_TRUE(shell_->set_position("overlay", {0, 0}).ok());
    ASSERT_TRUE(shell_->set_size("overlay", {1920, 1080}).ok());
    ASSERT_TRUE(shell_->show("overlay").ok());
    settle();
    EXPECT_TRUE(server_place(overlay).over_screen);
    EXPECT_EQ(server_place(overlay).position, (Point{0, 0}));
    // Polls without has_report: a missing key reads as null, which differs from the text, so the
    // wait goes on.
    EXPECT_TRUE(wait_for([] { return report("overlay:visibility") == "visible"; }));

    ASSERT_TRUE(shell_->hide("overlay").ok());
    settle();
    EXPECT_FALSE(server_place(overlay).over_screen);
    EXPECT_TRUE(wait_for([] { return report("overlay:visibility") == "hidden"; }));
    // The shell answers with the place the window shows at, although the server has it elsewhere
    // at this moment.
    EXPECT_EQ(shell_->outer_position("overlay").value(), (Point{0, 0}));

    // Placed while hidden: it stays off the screen until it is shown, there.
    ASSERT_TRUE(shell_->set_position("overlay", {100, 50}).ok());
    settle();
    EXPECT_FALSE(server_place(overlay).over_screen);
    EXPECT_EQ(shell_->outer_position("overlay").value(), (Point{100, 50}));
    ASSERT_TRUE(shell_->show("overlay").ok());
    settle();
    EXPECT_TRUE(server_place(overlay).over_screen);
    // The move made while hidden takes effect with the show, so the window must not come back at
    // its former place of 0,0.
    EXPECT_EQ(server_place(overlay).position, (Point{100, 50}));
    ASSERT_TRUE(shell_->hide("overlay").ok());
    settle();
    EXPECT_FALSE(server_place(overlay).over_screen);
}

TEST_F(WindowShellTest, EventsPostedFromAnotherThreadReachEveryPage) {
    ASSERT_TRUE(wait_for([] { return has_report("probe:ready") && has_report("overlay:ready"); },
                         std::chrono::seconds(20)));
    // Joined at once, so the three events are in the mailbox before the main loop handles the
    // first of them.
    std::thread([] {
        for (const char* payload : {"11", "12", "13"}) {
            EXPECT_TRUE(mailbox_->post_event("ping", payload));
        }
    }).join();
    // Each page reports every ping; the last one it reports is the last one posted.
    const auto last_arrived = [](const char* page) {
        // has_report comes first because the lookup of the payload would fail on the null that
        // report inserts. A ping left by an earlier test carries another payload and does not
        // match.
        return has_report(page) && report(page)["payload"] == 13;
    };
    EXPECT_TRUE(
        wait_for([&] { return last_arrived("probe:ping") && last_arrived("overlay:ping"); }));
}

TEST_F(WindowShellTest, MonitorsAndPointerComeFromTheServer) {
    Displays& displays = *shell_;
    const auto monitors = displays.available_monitors();
    ASSERT_TRUE(monitors.ok());
    // Ties this test to a display with one monitor of 1920 by 1080.
    ASSERT_EQ(monitors->size(), 1u);
    EXPECT_EQ((*monitors)[0].size, (Size{1920, 1080}));
    EXPECT_TRUE(displays.primary_monitor().value().has_value());
    EXPECT_TRUE(displays.monitor_from_point({100.7, 5.2}).value().has_value());
    // The right edge is exclusive: columns run from 0 to 1919, so 1920.0 is the first point with
    // no monitor.
    EXPECT_FALSE(displays.monitor_from_point({1920.0, 5.0}).value().has_value());
    // Far outside the range of a 32-bit integer, where a plain conversion has no defined result;
    // the answer must still be that there is no monitor.
    EXPECT_FALSE(displays.monitor_from_point({-1e12, 5.0}).value().has_value());
    EXPECT_TRUE(displays.cursor_position().ok());
}

TEST_F(WindowShellTest, CloseRequestsAskTheHandler) {
    WindowDefinition extra;
    extra.label = "extra";
    extra.inner_size = {300, 200};
    ASSERT_TRUE(shell_->create_window(extra).ok());
    // The label is the window's key, so a second window with the same one is refused while the
    // first exists.
    EXPECT_FALSE(shell_->create_window(extra).ok());
    int asked = 0;
    shell_->set_close_handler("extra", [&] {
        ++asked;
        // Refuses the first request and allows the second, so one handler shows both outcomes. It
        // holds a reference to the local counter, which is why the window has to be gone before
        // the test ends.
        return asked == 1 ? CloseDecision::refuse : CloseDecision::allow;
    });
    wait_for([] { return false; }, std::chrono::milliseconds(200));
    GtkWindow* window = shell_->native_window("extra");
    ASSERT_NE(window, nullptr);
    // Only requests the close; the handler is asked once the main loop turns, hence the wait
    // before the count is read.
    gtk_window_close(window);
    wait_for([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shell_->has_window("extra"));
    gtk_window_close(window);
    EXPECT_TRUE(wait_for([] { return !shell_->has_window("extra"); }));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(shell_->has_window("probe"));
    EXPECT_EQ(exit_code_, -1);
}

// The keyboard hook thread posts hides and events while the main thread may be re-creating a
// window (the settings window is, on request); run under ThreadSanitizer this shows any race.
TEST_F(WindowShellTest, AnotherThreadMayPostHidesAndEventsWhileTheMainThreadRecreatesAWindow) {
    // Read by the hook thread while the main thread sets it, so it has to be atomic.
    std::atomic<bool> done{false};
    // Set before the thread starts and left alone afterwards; the handler that reads it runs on
    // the main thread, so it needs no lock.
    hide_target_ = "again";
    std::thread hook_thread([&done] {
        while (!done) {
            mailbox_->post_request(HookRequest::hide_overlay);
            (void)mailbox_->post_event("noise", "0");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    WindowDefinition again;
    again.label = "again";
    again.inner_size = {200, 100};
    again.visible = true;
    // Three rounds reuse one label, so each must wait until the window is gone, or the next
    // creation would be refused as a duplicate.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(shell_->create_window(again).ok()) << "round " << round;
        wait_for([] { return false; }, std::chrono::milliseconds(100));
        // Posted hides may have hidden the window by now, but it still exists until it is closed;
        // the test for null keeps a failed creation from reaching GTK.
        if (GtkWindow* window = shell_->native_window("again")) {
            gtk_window_close(window);
        }
        EXPECT_TRUE(wait_for([] { return !shell_->has_window("again"); })) << "round " << round;
    }
    // Has to precede the join, since the thread's loop ends on nothing else.
    done = true;
    hook_thread.join();
    EXPECT_TRUE(shell_->has_window("probe"));
    EXPECT_EQ(exit_code_, -1);
}

// The processes this test program started that still run (WebKit's web and network processes).
std::set<pid_t> running_children() {
    std::set<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Entries of /proc named by digits alone are processes; the others, such as "self" or
        // "meminfo", are skipped.
        if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        // A process can end between the listing and this read. The line then stays empty, no
        // parenthesis is found in it, and the entry is skipped.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The program's name stands in parentheses and may itself contain spaces or a closing one,
        // so the fields are read after the last: "42 (a) b) S 7" gives state S and parent 7.
        const std::size_t end_of_name = line.rfind(')');
        if (end_of_name == std::string::npos) {
            continue;
        }
        char state = 0;
        pid_t parent = 0;
        // Counts direct children only, and leaves out zombies: they have ended and merely wait to
        // be collected, so counting them would make a finished page seem to run.
        if (std::sscanf(line.c_str() + end_of_name + 1, " %c %d", &state, &parent) == 2 &&
            parent == getpid() && state != 'Z') {
            children.insert(std::stoi(name));
        }
    }
    return children;
}

// Every page window but the overlay has its page only while shown: hiding the window releases
// the view with its web context, so that its processes end; showing it loads the page afresh, and
// what was sent meanwhile is not kept for it.
TEST_F(WindowShellTest, APageRunsOnlyWhileItsWindowIsShown) {
    ASSERT_TRUE(wait_for([] { return has_report("probe:ready") && has_report("overlay:ready"); },
                         std::chrono::seconds(20)));
    // Taken once the other pages are ready, so that their processes are not mistaken for those of
    // the new window.
    const std::set<pid_t> before = running_children();
    WindowDefinition shown;
    shown.label = "shown";
    shown.inner_size = {300, 200};
    ASSERT_TRUE(shell_->create_window(shown).ok());
    ASSERT_TRUE(wait_for([] { return has_report("shown:ready"); }, std::chrono::seconds(20)));
    std::set<pid_t> own;
    // The difference needs both ranges sorted, which std::set provides.
    std::ranges::set_difference(running_children(), before, std::inserter(own, own.end()));
    // Must stop the test: with an empty set, the later check that none of these processes runs
    // would pass without proving anything.
    ASSERT_FALSE(own.empty()) << "the page runs in no process of its own";

    ASSERT_TRUE(shell_->hide("shown").ok());
    // Clears the first load's report, so that the wait after the next show can be met only by a
    // new load of the page.
    reports_->erase("shown:ready");
    // Sending succeeds although this window has no page to receive it; the check after the next
    // show proves that the event was dropped.
    ASSERT_TRUE(shell_->emit("ping", "1").ok());
    const auto own_ended = [&own] {
        const std::set<pid_t> now = running_children();
        return std::ranges::none_of(own, [&now](pid_t pid) { return now.contains(pid); });
    };
    EXPECT_TRUE(wait_for(own_ended, std::chrono::seconds(10))) << "its processes still run";
    EXPECT_TRUE(shell_->has_window("shown"));

    ASSERT_TRUE(shell_->show("shown").ok());
    ASSERT_TRUE(wait_for([] { return has_report("shown:ready"); }, std::chrono::seconds(20)));
    // Passes only by running out its 500 ms, as it proves that something does not arrive. The ping
    // sent next shows that the silence was not a broken bridge.
    EXPECT_FALSE(wait_for([] { return has_report("shown:ping"); }, std::chrono::milliseconds(500)))
        << "an event sent while the window was hidden was kept for it";
    ASSERT_TRUE(shell_->emit("ping", "2").ok());
    ASSERT_TRUE(wait_for([] { return has_report("shown:ping"); }));
    EXPECT_EQ(report("shown:ping")["payload"], 2);

    gtk_window_close(shell_->native_window("shown"));
    EXPECT_TRUE(wait_for([] { return !shell_->has_window("shown"); }));
    EXPECT_EQ(exit_code_, -1);
}

TEST(BundleScheme, OnlyTheBundleOriginCounts) {
    EXPECT_TRUE(is_bundle_uri("zentrivo://app/index.html"));
    EXPECT_TRUE(is_bundle_uri("zentrivo://app/assets/x.js?v=1"));
    EXPECT_FALSE(is_bundle_uri("zentrivo://app.evil/index.html"));
    EXPECT_FALSE(is_bundle_uri("zentrivo://appx/index.html"));
    EXPECT_FALSE(is_bundle_uri("zentrivo://app"));
    EXPECT_FALSE(is_bundle_uri("http://app/index.html"));
    EXPECT_FALSE(is_bundle_uri("about:blank"));
    // Building an address goes the other way, from a relative path to the full form accepted
    // above.
    EXPECT_EQ(bundle_uri("index.html"), "zentrivo://app/index.html");
}

} // namespace
} // namespace zentrivo::linux_desktop
