#pragma once

#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

#include "platform/application_host.h"
#include "platform/common/page_event_gate.h"
#include "platform/geometry.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/gtk_parked_popup.h"
#include "platform/linux/jsc/jsc_overlay_page.h"
#include "platform/linux/native_overlay/gtk_overlay_canvas.h"
#include "platform/linux/webkit_page_contexts.h"
#include "platform/linux/webkit_view_while_shown.h"
#include "platform/window_definition.h"

namespace zentrivo::linux_desktop {

// What a page window reports to the shell that owns it. All calls come on the main thread.
class PageWindowEvents {
public:
    virtual ~PageWindowEvents() = default;
    // nullopt: no such command.
    virtual std::optional<CommandReply> on_page_command(std::string_view label,
                                                        std::string_view command,
                                                        const nlohmann::json& args) = 0;
    // True lets the window close (it is then destroyed); false keeps it.
    virtual bool on_close_request(std::string_view label) = 0;
    virtual void on_window_destroyed(std::string_view label) = 0;
};

// One GTK window hosting one WebKit view of a bundle page, with the page bridge. The overlay's
// page holds the selection's state and lives as long as its window; every other page has its
// view only while its window is shown (WebKitViewWhileShown), and events sent meanwhile are not
// kept for it.
//
// The pages can move and click the user's pointer, so the bridge answers only pages of the
// embedded bundle: a page cannot navigate anywhere else, cannot open windows, is granted no
// permission, and every command is checked against the address of the page that sent it.
class PageWindow {
public:
    // `notice`: the sentence the page's bridge offers the settings page (empty for none).
    // A window that paints natively (the overlay) has no web view: its page's logic is
    // `overlay_script`, run in JavaScriptCore (JscOverlayPage).
    PageWindow(const WindowDefinition& definition, const WebKitPageContexts& contexts,
               std::string_view notice, PageWindowEvents& events, std::string overlay_script = {});
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;
    ~PageWindow();

    const std::string& label() const { return label_; }
    GtkWindow* window() const { return GTK_WINDOW(window_.get()); }
    // The page's view; null for the overlay, whose page runs without a web view, and while a
    // window whose page lives only while shown is hidden.
    WebKitWebView* view() const { return view_; }
    JscOverlayPage* overlay_script() { return overlay_script_.get(); }
    bool alive() const { return !destroyed_; }

    // Shows or hides the window. The overlay's window on X stays mapped and is parked off the
    // screen while hidden (see GtkParkedPopup); its page is then told it is hidden all the same.
    void show();
    void hide();
    // Whether the window is on the screen as far as the program is concerned.
    bool shown() const;
    // The overlay's picture, which a desktop that shows it itself (see `shown_by_desktop`) takes
    // from here; null for a window that does not paint natively.
    GtkOverlayCanvas* canvas() { return canvas_.get(); }
    // True for the overlay where the desktop shows its picture (GNOME's Shell extension): the
    // window itself never appears, and show and hide only say what the program means.
    bool shown_by_desktop() const { return shown_by_desktop_; }
    // The parked window's placing; null for a window that is unmapped when hidden.
    GtkParkedPopup* parked_popup() { return parking_.get(); }

    // Runs a script in the page's main world; results and failures are not awaited.
    void run_script(const std::string& script);
    // The program is about to send `event` to the page: a window that paints the page's picture
    // itself learns it before the page does (see GtkOverlayCanvas::expect_event).
    void expect_event(std::string_view event, std::string_view payload_json);
    // Runs an event's dispatch script once the page's document has loaded (its listeners exist
    // only then); until that, such scripts wait in order. A hidden window without its page drops
    // them: its page reads its state afresh when it loads.
    void deliver_event(std::string dispatch_script);
    // Focus is given once the window is mapped, because X refuses it for an unmapped window.
    void request_focus();
    void set_click_through(bool click_through);
    // Puts a layer-shell window on that monitor (null: the compositor's focused output). A shown
    // surface is unmapped and mapped again there, a new surface to the compositor that GTK does
    // not give the input shape, so the shape is set again; the picture is not reset as on a
    // hiding. With `anew` a shown surface is made anew even on the output it is on.
    void move_to_output(GdkMonitor* monitor, bool anew = false);

private:
    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_picture_message(WebKitUserContentManager* manager, JSCValue* value,
                                       WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                          gpointer self);
    static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                    WebKitHitTestResult* hit, gpointer self);
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    void build_window(const WindowDefinition& definition);
    WebKitWebView* build_view(WebKitWebContext* context);
    void load_page();
    // The view of a window whose page lives only while it is shown: made once it is shown,
    // released as it is hidden.
    void make_view_for_showing();
    void release_view_after_hiding();
    void answer(JSCValue* message, WebKitScriptMessageReply* reply);
    void take_picture(JSCValue* message, WebKitScriptMessageReply* reply);
    void start_overlay_script(std::string script);
    void show_picture(std::string_view picture_json);
    bool from_bundle_page() const;

    std::string label_;
    WindowDefinition definition_;
    std::string notice_;
    PageWindowEvents& events_;
    // A reference of our own keeps the object valid after GTK destroys the window.
    GObjectPtr<GtkWidget> window_;
    GObjectPtr<WebKitUserContentManager> content_manager_;
    WebKitWebView* view_ = nullptr;
    bool destroyed_ = false;
    bool focus_pending_ = false;
    bool click_through_ = false;
    bool shown_by_desktop_ = false;
    bool shown_ = false;
    // The overlay's picture, painted by the window itself; null for a window whose definition
    // does not declare that it paints natively.
    std::unique_ptr<GtkOverlayCanvas> canvas_;
    std::unique_ptr<GtkParkedPopup> parking_;
    // Null for the overlay.
    std::unique_ptr<WebKitViewWhileShown> view_while_shown_;
    std::unique_ptr<JscOverlayPage> overlay_script_;
    PageEventGate pending_events_{[this](const std::string& script) { run_script(script); }};
};

} // namespace zentrivo::linux_desktop
