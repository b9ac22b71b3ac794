#include <chrono>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

#include "app/page_bundle.h"
#include "platform/linux/jsc/jsc_overlay_page.h"
#include "platform/linux/page_bridge.h"
#include "x_test_support.h"

// The overlay's real script, from the program's page bundle, run by the JavaScriptCore host as
// the program runs it: a whole selection, a second of free cursor on the window's frame clock,
// a fault and the recovery from it, and a web view that still loads afterwards.

namespace zentrivo::linux_desktop {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::wait_for;

struct Call {
    std::string command;
    nlohmann::json args;
    Clock::time_point at;
};

class JscOverlayPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

    void SetUp() override {
        // A shown window, so that its frame clock runs as the overlay's does while shown.
        window_.reset(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_POPUP))));
        gtk_window_resize(GTK_WINDOW(window_.get()), 200, 200);
        gtk_widget_show(window_.get());
        script_ = serve_page_asset(OVERLAY_SCRIPT_PATH);
        ASSERT_NE(script_.mime_type.find("javascript"), std::string::npos)
            << "the bundle has no overlay script";
    }

    void TearDown() override {
        page_.reset();
        gtk_widget_destroy(window_.get());
    }

    void start_page() {
        JscOverlayServices services;
        services.commands = [this](std::string_view command, const nlohmann::json& args,
                                   std::string_view window) -> std::optional<CommandReply> {
            EXPECT_EQ(window, "overlay");
            calls_.push_back({std::string(command), args, Clock::now()});
            if (command == "get_config") {
                return CommandReply::success(
                    nlohmann::json{{"target_preview_ms", 60}, {"base_speed", 8}});
            }
            if (command == "cancel_overlay") {
                // What the program does: the overlay is hidden.
                page_->set_visible(false);
            }
            return CommandReply::success();
        };
        services.show_picture = [this](std::string_view picture) {
            pictures_.push_back(nlohmann::json::parse(picture));
        };
        services.close_overlay = [this] {
            (void)calls_.emplace_back(Call{"close_overlay", nullptr, Clock::now()});
            page_->set_visible(false);
        };
        page_ = std::make_unique<JscOverlayPage>(window_.get(), script_.content, "overlay",
                                                 std::move(services));
        ASSERT_TRUE(page_->running());
    }

    void emit(std::string_view event, const nlohmann::json& payload) {
        const Result<std::string> script = event_dispatch_script(event, payload.dump());
        ASSERT_TRUE(script.ok());
        page_->expect_event(event, payload.dump());
        page_->deliver_event(*script);
    }

    void key(const std::string& name, bool down = true) {
        emit("overlay-key",
             {{"key", name}, {"down", down}, {"ctrl", false}, {"alt", false}, {"shift", false}});
    }

    // Opens the overlay as the program does: the first level, then shown.
    void open() {
        emit("overlay-reset", nullptr);
        page_->set_visible(true);
    }

    std::vector<Call> calls_of(const std::string& command) const {
        std::vector<Call> found;
        for (const Call& call : calls_) {
            if (call.command == command) {
                found.push_back(call);
            }
        }
        return found;
    }

    // Three keys, the preview, the pause and the click, and the picture back at the first level.
    void select_and_click() {
        ASSERT_FALSE(pictures_.empty());
        const std::string columns = pictures_.back()["columns"];
        const std::string rows = pictures_.back()["rows"];
        const std::string region(1, columns[2]), target(1, rows[3]), precision(1, rows[5]);
        calls_.clear();
        pictures_.clear();
        key(region);
        ASSERT_EQ(pictures_.size(), 1u);
        EXPECT_EQ(pictures_.back()["level"], 2);
        EXPECT_EQ(pictures_.back()["region"], region);
        key(target);
        EXPECT_EQ(pictures_.back()["level"], 3);
        EXPECT_EQ(pictures_.back()["target"], target);
        key(precision);
        // The preview moves the pointer within the key's own delivery.
        ASSERT_EQ(calls_of("preview_grid_selection").size(), 1u);
        EXPECT_EQ(calls_of("preview_grid_selection")[0].args,
                  (nlohmann::json{{"first", region}, {"second", target}, {"third", precision}}));
        EXPECT_TRUE(calls_of("perform_mouse_action").empty()) << "the preview pauses first";
        ASSERT_TRUE(wait_for([&] { return !calls_of("perform_mouse_action").empty(); }, 2s));
        const Call click = calls_of("perform_mouse_action")[0];
        EXPECT_EQ(click.args, (nlohmann::json{{"action", "left"}}));
        EXPECT_GE(click.at - calls_of("preview_grid_selection")[0].at, 55ms)
            << "the pause is the record's target_preview_ms";
        EXPECT_EQ(pictures_.back()["level"], 1);
        EXPECT_EQ(pictures_.back()["region"], nullptr);
    }

    GObjectPtr<GtkWidget> window_;
    PageAsset script_;
    std::unique_ptr<JscOverlayPage> page_;
    std::vector<Call> calls_;
    std::vector<nlohmann::json> pictures_;
};

TEST_F(JscOverlayPageTest, DrivesASelectionAndASecondOfFreeCursor) {
    start_page();
    EXPECT_EQ(calls_of("get_config").size(), 1u);
    ASSERT_FALSE(pictures_.empty()) << "the first level is drawn before any tap";
    EXPECT_EQ(pictures_.back()["level"], 1);
    open();
    select_and_click();

    emit("enter-free-cursor", nullptr);
    EXPECT_EQ(pictures_.back()["free_cursor"], true);
    calls_.clear();
    key("L");
    wait_for([] { return false; }, 1s);
    key("L", false);
    const std::vector<Call> steps = calls_of("move_pointer_relative");
    // The frame clock runs at the display's rate; a loaded machine may drop frames.
    EXPECT_GE(steps.size(), 20u);
    for (const Call& step : steps) {
        EXPECT_GT(step.args["dx"].get<int>(), 0);
        EXPECT_EQ(step.args["dy"], 0);
    }
    // Hidden, the overlay moves nothing, even with a direction key held.
    key("K");
    page_->set_visible(false);
    calls_.clear();
    wait_for([] { return false; }, 300ms);
    EXPECT_TRUE(calls_of("move_pointer_relative").empty());
}

TEST_F(JscOverlayPageTest, AFaultIsLoggedClosesTheOverlayAndTheNextTapWorks) {
    start_page();
    open();
    emit("key-labels", {{"A", "Q"}});
    emit("enter-free-cursor", nullptr);
    key("L");
    // The frame loop's clock breaks: the exception ends the host's call of the frame.
    ::testing::internal::CaptureStderr();
    page_->run_script("Math.min = () => { throw new Error('the frame counter broke'); };");
    ASSERT_TRUE(wait_for([&] { return !calls_of("close_overlay").empty(); }, 3s));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the frame counter broke"), std::string::npos) << log;
    EXPECT_NE(log.find("overlay-script.js"), std::string::npos) << "with its stack: " << log;
    EXPECT_TRUE(page_->running());
    // The fresh script was told the labels again.
    ASSERT_FALSE(pictures_.empty());
    EXPECT_EQ(pictures_.back()["column_labels"].get<std::string>().substr(0, 1), "Q");

    // The next tap: a whole selection, and free cursor moving again.
    open();
    select_and_click();
    emit("enter-free-cursor", nullptr);
    calls_.clear();
    key("J");
    EXPECT_TRUE(wait_for([&] { return calls_of("move_pointer_relative").size() >= 3; }, 2s));
    key("J", false);
}

// A JavaScriptCore context made before WebKit's first web context leaves every web view made later
// without a single load event. The host makes sure of the order, so a settings page opened
// afterwards in a web context of its own still loads. Run in a process of its own, where nothing
// made a web context first.
TEST_F(JscOverlayPageTest, AWebViewMadeAfterTheHostStillLoads) {
    start_page();
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), nullptr));
    GObjectPtr<GtkWidget> holder(
        GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
    gtk_container_add(GTK_CONTAINER(holder.get()), view);
    gtk_widget_show_all(holder.get());
    bool finished = false;
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                         if (event == WEBKIT_LOAD_FINISHED) {
                             *static_cast<bool*>(done) = true;
                         }
                     }),
                     &finished);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>settings</p>", nullptr);
    EXPECT_TRUE(wait_for([&] { return finished; }, 20s));
    gtk_widget_destroy(holder.get());
}

} // namespace
} // namespace zentrivo::linux_desktop
