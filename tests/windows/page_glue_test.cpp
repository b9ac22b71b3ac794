// The page glue (window shell, page views, bridge) driven through the stand-in WebView2 runtime,
// found by the program's own discovery where the test registered it.

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/windows/com_apartment.h"
#include "platform/windows/webview2/webview_runtime.h"
#include "platform/windows/win32_window_shell.h"
#include "standin_runtime.h"
#include "test_window.h"

namespace zentrivo::windows {
namespace {

using testing::line_of;
using testing::lines_starting;
using testing::pump_for;
using testing::pump_until;
using testing::standin_function;
using testing::standin_record;

// Serves both as the source address of messages from the page and as a navigation target. It has
// to stay the address the shell itself navigates to, or the tests that post from it would be
// exercising a foreign origin.
constexpr wchar_t bundle_document[] = L"https://zentrivo.localhost/index.html";

// A plain decorated window that keeps the defaults for visibility and focus. The tests rely on its
// 640 by 480 inner size, which must come back as the bounds of its page.
WindowDefinition settings_window() {
    WindowDefinition settings;
    settings.label = "settings";
    settings.title = "Zentrivo settings";
    settings.inner_size = {640, 480};
    return settings;
}

// The opposite of the settings window: hidden, unfocusable, borderless and transparent. The tests
// check that visible = false reaches the page view and that transparent = true gives it a
// see-through background.
WindowDefinition overlay_window() {
    WindowDefinition overlay;
    overlay.label = "overlay";
    overlay.title = "Zentrivo overlay";
    overlay.inner_size = {800, 600};
    overlay.visible = false;
    overlay.focused = false;
    overlay.focusable = false;
    overlay.decorations = false;
    overlay.transparent = true;
    overlay.always_on_top = true;
    overlay.skip_taskbar = true;
    return overlay;
}

// Fixture that owns a registered runtime and a shell with a tiny page bundle. The constructor
// creates no window and starts no runtime, so a test can still set environment variables before it
// calls start(). The view numbers are valid only after start() has succeeded.
class PageGlueTest : public ::testing::Test {
protected:
    PageGlueTest() {
        // Registers the runtime under HKEY_CURRENT_USER (machine is false). The member
        // initializers have already run, so the installation has cleared old registrations before
        // this one is written.
        installation.register_folder(false, installation.install(L"131.0.2903.70"));
        shell.set_page_services(
            {[](std::string_view path) {
                 // The bundle holds one document. Any other path yields an empty PageAsset, which
                 // the page glue answers with status 404.
                 return path == "/index.html" ? PageAsset{"<!doctype html><p>page</p>", "text/html"}
                                              : PageAsset{};
             },
             [](std::string_view command, const nlohmann::json& args,
                std::string_view window) -> std::optional<CommandReply> {
                 // The echo sends back the arguments and the window label, so a test can see
                 // exactly what the bridge passed on. Every other command gives nullopt, which the
                 // bridge turns into its unknown command error.
                 if (command == "echo") {
                     return CommandReply::success({{"args", args}, {"window", window}});
                 }
                 return std::nullopt;
             }});
    }

    // Pages are detached while the shell, the runtime and the apartment are all still alive. The
    // short pump lets messages already queued by the detaching run before the members are
    // destroyed.
    ~PageGlueTest() override {
        shell.detach_pages();
        pump_for(std::chrono::milliseconds(20));
    }

    // Creates both windows and starts the runtime; answers once both documents were asked for.
    void start(bool hold_navigations = false) {
        // The windows exist before the environment does, so attach_pages finds both of them and
        // creates a page for each.
        ASSERT_TRUE(shell.create_window(settings_window()).ok());
        ASSERT_TRUE(shell.create_window(overlay_window()).ok());
        bool failed = false;
        runtime.create_environment(
            installation.root() / L"data",
            [&](webview2::ICoreWebView2Environment* environment) {
                // The hold must be set before attach_pages, which begins the first navigations.
                // Set any later, a document could arrive before the test has emitted its events.
                if (hold_navigations) {
                    standin_function<StandInHoldNavigationsFunction>("StandInHoldNavigations")(
                        TRUE);
                }
                shell.attach_pages(environment);
            },
            [&](const std::string& reason) {
                failed = true;
                ADD_FAILURE() << reason;
            });
        // ADD_FAILURE records the reason but stops nothing. The flag turns a failure reported
        // before create_environment returned into an early exit, instead of a wait for requests
        // that cannot come.
        ASSERT_FALSE(failed);
        // One document request per window makes two lines. By then both controllers are in the
        // record, so view_of can look them up.
        ASSERT_TRUE(pump_until(
            [] { return lines_starting(standin_record(), "WebResourceRequested").size() >= 2; }));
        settings_view = view_of("Zentrivo settings");
        overlay_view = view_of("Zentrivo overlay");
        ASSERT_GE(settings_view, 0);
        ASSERT_GE(overlay_view, 0);
    }

    // Finds a view number through the title of its parent window, because the order in which the
    // views are created is not fixed here. In a line with "view=1", the search position plus 5
    // skips "view=" and stoi reads 1, stopping at the first character that is not a digit. Gives
    // -1 when no controller was created for that title.
    static int view_of(const std::string& title) {
        for (const std::string& line :
             lines_starting(standin_record(), "CreateCoreWebView2Controller")) {
            if (line.find("parent=" + title) != std::string::npos) {
                return std::stoi(line.substr(line.find("view=") + 5));
            }
        }
        return -1;
    }

    // The leading space makes the field follow directly on the call name, so "Navigate" plus
    // tag(0) matches "Navigate view=0" but not "NavigationStarting view=0".
    static std::string tag(int view) { return " view=" + std::to_string(view); }

    // True once the record holds a successful completion for the view. The record is cumulative,
    // so after a reload this still answers for the earlier document.
    static bool loaded(int view) {
        return line_of(standin_record(), "NavigationCompleted" + tag(view) + " success=1") >= 0;
    }

    // Collects the JSON texts posted to one view, oldest first. The space after the tag keeps
    // view=1 from matching view=10, and everything after "json=" up to the end of the line is the
    // message.
    static std::vector<std::string> posts(int view) {
        std::vector<std::string> found;
        for (const std::string& line : standin_record()) {
            if (line.rfind("PostWebMessageAsJson", 0) == 0 &&
                line.find(tag(view) + " ") != std::string::npos) {
                found.push_back(line.substr(line.find("json=") + 5));
            }
        }
        return found;
    }

    // Member order matters, since destruction runs in reverse: the shell goes first, then the
    // mailbox and window it refers to, then the runtime. The installation, which unloads the
    // runtime DLL and deletes its files, goes after all of these, and the COM apartment last.
    ComApartment apartment;
    testing::StandInInstallation installation;
    webview2::WebViewRuntime runtime;
    MessageWindow main_window;
    MainThreadMailbox mailbox;
    Win32WindowShell shell{main_window, mailbox};
    // Both stay at -1 until start() has found the views in the record.
    int settings_view = -1;
    int overlay_view = -1;
};

// Reads the whole start-up from the record. The index of a line is its place in time, so comparing
// two indexes proves which call came first.
TEST_F(PageGlueTest, EachWindowGetsItsPageWithTheBridgeInPlaceBeforeItsDocument) {
    start();
    ASSERT_TRUE(pump_until([&] { return loaded(settings_view) && loaded(overlay_view); }));
    const std::vector<std::string> record = standin_record();
    // An index of -1 means the text occurs nowhere: no interface was refused, no unexpected call
    // was made and no message was posted without a document to take it.
    EXPECT_EQ(line_of(record, "QueryInterfaceRefused"), -1);
    EXPECT_EQ(line_of(record, "Unexpected"), -1);
    EXPECT_EQ(line_of(record, "PostWebMessageAsJson dropped"), -1);
    for (const int view : {settings_view, overlay_view}) {
        SCOPED_TRACE(view);
        const int bridge =
            line_of(record, "AddScriptToExecuteOnDocumentCreated" + tag(view) + " bridge=1");
        const int navigate = line_of(record, "Navigate" + tag(view) +
                                                 " uri=" + "https://zentrivo.localhost/index.html");
        ASSERT_GE(bridge, 0);
        ASSERT_GE(navigate, 0);
        // A script added after the navigation began could miss the first document, and the page
        // would then run without its bridge.
        EXPECT_LT(bridge, navigate);
        // Handlers have to be in place before the navigation as well, or its first events and
        // requests would pass unseen. The separate check for 0 or more is needed because a missing
        // handler gives -1, which would also count as earlier.
        for (const char* before_navigation :
             {"add_WebMessageReceived", "add_NavigationStarting", "add_FrameNavigationStarting",
              "add_NavigationCompleted", "add_NewWindowRequested", "add_WebResourceRequested"}) {
            const int at = line_of(record, before_navigation + tag(view));
            EXPECT_GE(at, 0) << before_navigation;
            EXPECT_LT(at, navigate) << before_navigation;
        }
        EXPECT_GE(line_of(record, "AddWebResourceRequestedFilter" + tag(view) +
                                      " uri=https://zentrivo.localhost/* context=0"),
                  0);
        EXPECT_GE(line_of(record, "Settings.put_AreHostObjectsAllowed" + tag(view) + " value=0"),
                  0);
        EXPECT_GE(line_of(record, "WebResourceRequested" + tag(view) +
                                      " uri=https://zentrivo.localhost/index.html status=200"),
                  0);
        // One script and one bridge per document: the bridge is neither missing nor injected
        // twice.
        EXPECT_GE(line_of(record, "DocumentCreated" + tag(view) +
                                      " uri=https://zentrivo.localhost/index.html scripts=1 "
                                      "bridges=1"),
                  0);
    }
    // The overlay is see-through and starts hidden; the settings page shows.
    EXPECT_GE(line_of(record, "put_DefaultBackgroundColor" + tag(overlay_view) + " argb=0,"), 0);
    EXPECT_GE(line_of(record, "Settings.put_AreDefaultContextMenusEnabled" + tag(overlay_view) +
                                  " value=0"),
              0);
    // Starts as TRUE so that the check for a hidden overlay can pass only if the call really wrote
    // FALSE.
    BOOL visible = TRUE;
    RECT bounds{};
    const auto state = standin_function<StandInViewStateFunction>("StandInViewState");
    ASSERT_EQ(state(overlay_view, &visible, &bounds), S_OK);
    EXPECT_FALSE(visible);
    ASSERT_EQ(state(settings_view, &visible, &bounds), S_OK);
    EXPECT_TRUE(visible);
    // The page fills the inner size of the settings window, 640 by 480, without its frame.
    EXPECT_EQ(bounds.right - bounds.left, 640);
    EXPECT_EQ(bounds.bottom - bounds.top, 480);
    EXPECT_EQ(shell.placeholder("settings"), L"");
}

// The first start is made to fail after it began, and the runtime is expected to try again without
// help from the caller. start() would report a failure if the error reached its callback.
TEST_F(PageGlueTest, PagesLoadWhenTheRuntimesFirstStartFailsOnTheWay) {
    // Read by the stand-in when it is loaded, which the start below does.
    SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_FAILED_STARTS", L"1");
    start();
    // Cleared at once so that runtimes loaded by later tests start normally.
    SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_FAILED_STARTS", nullptr);
    ASSERT_TRUE(pump_until([&] { return loaded(settings_view) && loaded(overlay_view); }));
    const std::vector<std::string> record = standin_record();
    // Two entries are the failed start and the one that succeeded; a third would mean a needless
    // retry.
    EXPECT_EQ(lines_starting(record, "CreateWebViewEnvironmentWithOptionsInternal").size(), 2u);
    EXPECT_LT(line_of(record, "EnvironmentFailed"),
              line_of(record, "CreateCoreWebView2Controller"));
}

// Sends messages under different source addresses and compares the complete list of posts. The
// exact comparison also proves that the strangers got no answer at all, not even an error.
TEST_F(PageGlueTest, CommandsAreAnsweredForTheBundleOriginOnly) {
    start();
    ASSERT_TRUE(pump_until([&] { return loaded(settings_view); }));
    const auto message = standin_function<StandInWebMessageFunction>("StandInWebMessage");
    const wchar_t* call = LR"({"kind":"invoke","id":7,"command":"echo","args":{"x":1}})";
    ASSERT_EQ(message(settings_view, bundle_document, call), S_OK);
    // A query and a fragment do not change the origin, so this message is answered. Its command is
    // unknown to the handler, which shows the error reply.
    ASSERT_EQ(message(settings_view, L"https://zentrivo.localhost/index.html?x#y",
                      LR"({"kind":"invoke","id":8,"command":"nope","args":{}})"),
              S_OK);
    // Each address misses the origin in its own way: another host, a host that merely begins with
    // the right name, another scheme, another port, and no host at all. A plain prefix comparison
    // would let the second one through.
    for (const wchar_t* stranger :
         {L"https://example.com/index.html", L"https://zentrivo.localhost.example.com/",
          L"http://zentrivo.localhost/index.html", L"https://zentrivo.localhost:8443/x",
          L"about:blank"}) {
        ASSERT_EQ(message(settings_view, stranger, call), S_OK);
    }
    // Nothing is pumped before this check, so the replies must have been posted by the time each
    // message call returned.
    EXPECT_EQ(
        posts(settings_view),
        (std::vector<std::string>{
            R"({"kind":"reply","id":7,"ok":true,"value":{"args":{"x":1},"window":"settings"}})",
            // The same text as every other platform's (tests/linux/window_shell_test.cpp).
            R"({"kind":"reply","id":8,"ok":false,)"
            R"("error":"Unknown command `nope`: Zentrivo has no such command"})"}));
}

// StandInNavigate answers whether the navigation was cancelled, so TRUE means the page was kept
// where it is. The same rules are checked for the top level and for frames, which report through
// separate events.
TEST_F(PageGlueTest, PagesCannotLeaveTheBundleNorOpenWindows) {
    start();
    ASSERT_TRUE(pump_until([&] { return loaded(settings_view); }));
    const auto navigate = standin_function<StandInNavigateFunction>("StandInNavigate");
    const auto new_window = standin_function<StandInNewWindowFunction>("StandInNewWindow");
    for (const BOOL frame : {FALSE, TRUE}) {
        SCOPED_TRACE(frame ? "frame" : "top level");
        EXPECT_TRUE(navigate(settings_view, L"https://example.com/", frame));
        EXPECT_TRUE(navigate(settings_view, L"https://zentrivo.localhost.example.com/", frame));
        EXPECT_TRUE(navigate(settings_view, L"file:///C:/windows/win.ini", frame));
        // Moving within the bundle stays allowed, also with a fragment.
        EXPECT_FALSE(navigate(settings_view, L"https://zentrivo.localhost/index.html#x", frame));
    }
    EXPECT_TRUE(new_window(settings_view, L"https://example.com/"));
    // Even the bundle's own document may not open in a new window. The request counts as handled,
    // and no view is supplied for it.
    EXPECT_TRUE(new_window(settings_view, bundle_document));
    EXPECT_EQ(line_of(standin_record(), "put_NewWindow"), -1);
}

// Asks for resources directly and gets the status, headers and body length the page glue produced.
// A status of 0 means the request never reached it.
TEST_F(PageGlueTest, BundleRequestsAreServedAndOthersAreNot) {
    start();
    const auto request = standin_function<StandInRequestFunction>("StandInRequest");
    wchar_t headers[512] = L"";
    std::size_t length = 0;
    EXPECT_EQ(request(settings_view, bundle_document, headers, 512, &length), 200);
    EXPECT_NE(std::wstring(headers).find(L"Content-Type: text/html"), std::wstring::npos);
    EXPECT_NE(std::wstring(headers).find(L"X-Content-Type-Options: nosniff"), std::wstring::npos);
    EXPECT_EQ(length, std::string("<!doctype html><p>page</p>").size());
    EXPECT_EQ(
        request(settings_view, L"https://zentrivo.localhost/missing.js", headers, 512, &length),
        404);
    // Outside the filter the program is not even asked.
    EXPECT_EQ(request(settings_view, L"https://example.com/index.html", headers, 512, &length), 0);
}

// Events emitted while a document is on its way must be kept and posted once it is there, in the
// order of emission. Posting too early would lose them, which the record shows as a dropped
// message.
TEST_F(PageGlueTest, EventsWaitForTheDocumentAndArriveInOrder) {
    start(true);
    // The documents were asked for but are not there yet: nothing may be posted.
    for (const char* payload : {"1", "2", "3"}) {
        ASSERT_TRUE(shell.emit("tick", payload).ok());
    }
    // Gives a premature post time to happen, since an empty list right after emit would prove
    // little.
    pump_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(posts(settings_view).empty());
    EXPECT_TRUE(posts(overlay_view).empty());

    standin_function<StandInHoldNavigationsFunction>("StandInHoldNavigations")(FALSE);
    // The payload is inserted as JSON, not as a quoted string: the text "1" becomes the number 1.
    // Both windows receive every event.
    const std::vector<std::string> expected{R"({"kind":"event","event":"tick","payload":1})",
                                            R"({"kind":"event","event":"tick","payload":2})",
                                            R"({"kind":"event","event":"tick","payload":3})"};
    ASSERT_TRUE(pump_until([&] { return posts(overlay_view).size() >= 3; }));
    ASSERT_TRUE(pump_until([&] { return posts(settings_view).size() >= 3; }));
    EXPECT_EQ(posts(settings_view), expected);
    EXPECT_EQ(posts(overlay_view), expected);
    EXPECT_EQ(line_of(standin_record(), "PostWebMessageAsJson dropped"), -1);

    // A new document (a reload) takes events only once it is there, in order again.
    standin_function<StandInHoldNavigationsFunction>("StandInHoldNavigations")(TRUE);
    // FALSE means the navigation was not cancelled, so the reload has begun and is now held.
    ASSERT_FALSE(standin_function<StandInNavigateFunction>("StandInNavigate")(
        settings_view, bundle_document, FALSE));
    // The record still contains the two requests from start(), so the third is the one of the
    // reload.
    ASSERT_TRUE(pump_until(
        [&] { return lines_starting(standin_record(), "WebResourceRequested").size() >= 3; }));
    ASSERT_TRUE(shell.emit("tick", "4").ok());
    pump_for(std::chrono::milliseconds(100));
    // Still the three posts from before: event 4 waits although the previous document had been
    // ready.
    EXPECT_EQ(posts(settings_view).size(), 3u);
    standin_function<StandInHoldNavigationsFunction>("StandInHoldNavigations")(FALSE);
    ASSERT_TRUE(pump_until([&] { return posts(settings_view).size() >= 4; }));
    EXPECT_EQ(posts(settings_view).back(), R"({"kind":"event","event":"tick","payload":4})");
    EXPECT_EQ(line_of(standin_record(), "PostWebMessageAsJson dropped"), -1);
}

// Show and hide must reach the page before the call returns, as nothing is pumped in between. The
// resize is given a short pump first.
TEST_F(PageGlueTest, ThePageFollowsItsWindowOnHideShowAndResize) {
    start();
    const auto state = standin_function<StandInViewStateFunction>("StandInViewState");
    BOOL visible = FALSE;
    RECT bounds{};
    ASSERT_TRUE(shell.show("overlay").ok());
    ASSERT_EQ(state(overlay_view, &visible, &bounds), S_OK);
    EXPECT_TRUE(visible);
    ASSERT_TRUE(shell.hide("overlay").ok());
    ASSERT_EQ(state(overlay_view, &visible, &bounds), S_OK);
    EXPECT_FALSE(visible);

    ASSERT_TRUE(shell.set_size("settings", {700, 500}).ok());
    pump_for(std::chrono::milliseconds(50));
    ASSERT_EQ(state(settings_view, &visible, &bounds), S_OK);
    // Bounds are relative to the inner area of the window, so the page starts at 0,0 and its right
    // and bottom edges equal the new size.
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 700);
    EXPECT_EQ(bounds.bottom, 500);
}

} // namespace
} // namespace zentrivo::windows
