#include "platform/linux/page_window.h"

#include <cstdio>

#include "platform/common/page_messages.h"
#include "platform/linux/bundle_scheme.h"
#include "platform/linux/gtk_popup_position.h"
#include "platform/linux/native_overlay/overlay_picture.h"
#include "platform/linux/page_bridge.h"
#include "platform/linux/wayland/gtk_layer_overlay.h"

namespace zentrivo::linux_desktop {
namespace {

// The overlay's kind of window: never focused, frameless, above everything. X gives such a
// window no frame, no focus and no taskbar entry only as an override-redirect (popup) window;
// a managed window would get a frame that keeps taking clicks under some window managers.
bool is_overlay_kind(const WindowDefinition& definition) {
    return !definition.focusable && !definition.decorations && definition.always_on_top;
}

void reply_error(WebKitScriptMessageReply* reply, const std::string& text) {
    webkit_script_message_reply_return_error_message(reply, text.c_str());
}

void reply_null(JSCValue* message, WebKitScriptMessageReply* reply) {
    GObjectPtr<JSCValue> nothing(jsc_value_new_null(jsc_value_get_context(message)));
    webkit_script_message_reply_return_value(reply, nothing.get());
}

} // namespace

PageWindow::PageWindow(const WindowDefinition& definition, const WebKitPageContexts& contexts,
                       std::string_view notice, PageWindowEvents& events,
                       std::string overlay_script)
    : label_(definition.label), definition_(definition), notice_(notice), events_(events) {
    build_window(definition);
    if (!canvas_) {
        view_while_shown_ = std::make_unique<WebKitViewWhileShown>(
            contexts, [this](WebKitWebContext* context) -> WebKitWebView* {
                if (destroyed_) {
                    return nullptr;
                }
                build_view(context);
                // A child added after its window was shown is not given the window's focus, as
                // one there at mapping is: without it the first key would only move the focus.
                if (definition_.focusable) {
                    gtk_widget_grab_focus(GTK_WIDGET(view_));
                }
                load_page();
                return view_;
            });
    }
    // The X window exists from the start, hidden: the first show then only maps it, or for the
    // overlay's window on X, which is mapped now and parked, only moves it.
    gtk_widget_realize(window_.get());
    if (canvas_ && is_popup(window())) {
        parking_ = std::make_unique<GtkParkedPopup>(window(), [this] {
            if (destroyed_) {
                return;
            }
            // A resize asked for with the placing is applied before the window comes into view,
            // and the window holds the picture it is to show.
            gtk_container_check_resize(GTK_CONTAINER(window_.get()));
            canvas_->update_window_now();
        });
    }
    if (canvas_) {
        start_overlay_script(std::move(overlay_script));
    }
}

// The overlay's page runs without a web view: nothing waits for a page to load, and no web
// process runs for it.
void PageWindow::start_overlay_script(std::string script) {
    JscOverlayServices services;
    services.commands = [this](std::string_view command, const nlohmann::json& args,
                               std::string_view window) {
        return events_.on_page_command(window, command, args);
    };
    services.show_picture = [this](std::string_view picture_json) { show_picture(picture_json); };
    services.close_overlay = [this] {
        (void)events_.on_page_command(label_, CANCEL_OVERLAY_COMMAND, nlohmann::json::object());
    };
    overlay_script_ = std::make_unique<JscOverlayPage>(window_.get(), std::move(script), label_,
                                                       std::move(services));
}

PageWindow::~PageWindow() {
    if (!destroyed_) {
        destroyed_ = true;
        gtk_widget_destroy(window_.get());
    }
}

void PageWindow::build_window(const WindowDefinition& definition) {
    const bool overlay = is_overlay_kind(definition);
    // On Wayland the overlay is a layer-shell surface, which GTK makes from a toplevel. Where
    // the compositor has no layer shell (GNOME), the desktop shows the overlay's picture itself
    // and the window is never shown: a toplevel that only holds the page.
    const bool wayland = overlay && gdk_is_wayland();
    const bool layer = wayland && layer_shell_supported();
    shown_by_desktop_ = wayland && !layer;
    GtkWidget* window =
        gtk_window_new(overlay && !wayland ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    window_.reset(GTK_WIDGET(g_object_ref(window)));
    GtkWindow* gtk_window = GTK_WINDOW(window);
    if (layer) {
        make_layer_overlay(gtk_window);
    }
    gtk_window_set_title(gtk_window, definition.title.c_str());
    gtk_window_set_default_size(gtk_window, static_cast<int>(definition.inner_size.width),
                                static_cast<int>(definition.inner_size.height));
    if (definition.min_inner_size) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(definition.min_inner_size->width);
        hints.min_height = static_cast<int>(definition.min_inner_size->height);
        gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(gtk_window, definition.resizable);
    gtk_window_set_decorated(gtk_window, definition.decorations);
    gtk_window_set_keep_above(gtk_window, definition.always_on_top);
    gtk_window_set_skip_taskbar_hint(gtk_window, definition.skip_taskbar);
    gtk_window_set_skip_pager_hint(gtk_window, definition.skip_taskbar);
    gtk_window_set_accept_focus(gtk_window, definition.focusable);
    gtk_window_set_focus_on_map(gtk_window, definition.focusable && definition.focused);
    if (definition.centered) {
        gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
    }
    if (definition.transparent) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
            gtk_widget_set_visual(window, visual);
        }
        gtk_widget_set_app_paintable(window, TRUE);
    }
    if (overlay) {
        // An empty input shape set before the first show; set later it is overwritten.
        set_click_through(true);
    }
    if (definition.paints_natively) {
        // The window paints the picture (GtkOverlayCanvas); its page draws nothing, so its logic
        // runs without a web view (start_overlay_script), on the window's display frames.
        canvas_ = std::make_unique<GtkOverlayCanvas>(window);
    }
    g_signal_connect(window, "delete-event", G_CALLBACK(&PageWindow::on_delete), this);
    g_signal_connect(window, "destroy", G_CALLBACK(&PageWindow::on_destroy), this);
    g_signal_connect(window, "map-event", G_CALLBACK(&PageWindow::on_map), this);
}

WebKitWebView* PageWindow::build_view(WebKitWebContext* context) {
    const WindowDefinition& definition = definition_;
    content_manager_.reset(webkit_user_content_manager_new());
    const std::string script = bridge_script(label_, notice_);
    struct UserScriptUnref {
        void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
    };
    const std::unique_ptr<WebKitUserScript, UserScriptUnref> user_script(
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content_manager_.get(), user_script.get());
    const std::string signal =
        std::string("script-message-with-reply-received::") + BRIDGE_HANDLER_NAME;
    g_signal_connect(content_manager_.get(), signal.c_str(),
                     G_CALLBACK(&PageWindow::on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_manager_.get(), BRIDGE_HANDLER_NAME, nullptr);
    if (canvas_) {
        const std::string picture_signal =
            std::string("script-message-with-reply-received::") + PICTURE_HANDLER_NAME;
        g_signal_connect(content_manager_.get(), picture_signal.c_str(),
                         G_CALLBACK(&PageWindow::on_picture_message), this);
        webkit_user_content_manager_register_script_message_handler_with_reply(
            content_manager_.get(), PICTURE_HANDLER_NAME, nullptr);
    }

    GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    // Software drawing: no GPU process memory, and the overlay's transparency is kept.
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "user-content-manager", content_manager_.get(), "settings",
                                         settings.get(), nullptr));
    if (definition.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view_, &clear);
    }
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&PageWindow::on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(&PageWindow::on_create), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&PageWindow::on_load_changed), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(&PageWindow::on_permission_request),
                     this);
    if (!definition.focusable) {
        g_signal_connect(view_, "context-menu", G_CALLBACK(&PageWindow::on_context_menu), this);
    }
    if (canvas_) {
        // One pixel in the corner, beneath the canvas: the page lays out and holds next to
        // nothing, yet counts as shown whenever the window is, so its frames keep coming.
        GtkWidget* holder = gtk_fixed_new();
        gtk_widget_set_size_request(GTK_WIDGET(view_), 1, 1);
        gtk_fixed_put(GTK_FIXED(holder), GTK_WIDGET(view_), 0, 0);
        gtk_container_add(GTK_CONTAINER(window_.get()), holder);
        gtk_widget_show(holder);
    } else {
        gtk_container_add(GTK_CONTAINER(window_.get()), GTK_WIDGET(view_));
    }
    gtk_widget_show(GTK_WIDGET(view_));
    return view_;
}

void PageWindow::load_page() {
    webkit_web_view_load_uri(view_, bundle_uri(definition_.page).c_str());
}

void PageWindow::make_view_for_showing() {
    if (view_while_shown_ && !destroyed_) {
        view_while_shown_->window_shown();
    }
}

void PageWindow::release_view_after_hiding() {
    if (!view_while_shown_) {
        return;
    }
    view_while_shown_->window_hidden();
    view_ = nullptr;
    content_manager_.reset();
    // What was held for the document that is gone is not for the next one.
    pending_events_ = PageEventGate([this](const std::string& script) { run_script(script); });
}

void PageWindow::show() {
    if (shown_by_desktop_) {
        shown_ = true;
        return;
    }
    if (!parking_) {
        make_view_for_showing();
        gtk_widget_show(window_.get());
    } else {
        parking_->unpark();
    }
    // The overlay's script learns it is shown: its frame loop may run.
    if (overlay_script_) {
        overlay_script_->set_visible(true);
    }
}

void PageWindow::hide() {
    if (shown_by_desktop_) {
        shown_ = false;
        canvas_->hidden();
        return;
    }
    if (!parking_) {
        gtk_widget_hide(window_.get());
        release_view_after_hiding();
    } else {
        parking_->park();
        canvas_->hidden();
    }
    // A hidden overlay's script moves no pointer and runs no frames.
    if (overlay_script_) {
        overlay_script_->set_visible(false);
    }
}

bool PageWindow::shown() const {
    if (shown_by_desktop_) {
        return shown_;
    }
    return parking_ ? !parking_->parked() : gtk_widget_get_visible(window_.get()) != FALSE;
}

void PageWindow::run_script(const std::string& script) {
    if (overlay_script_) {
        overlay_script_->run_script(script);
    } else if (!destroyed_ && view_ != nullptr) {
        // The value and any failure of an event's script are the page's business.
        webkit_web_view_evaluate_javascript(view_, script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
}

void PageWindow::expect_event(std::string_view event, std::string_view payload_json) {
    if (canvas_ && !destroyed_) {
        canvas_->expect_event(event, payload_json);
    }
    if (overlay_script_) {
        overlay_script_->expect_event(event, payload_json);
    }
}

void PageWindow::deliver_event(std::string dispatch_script) {
    // The overlay's script is ready from the start: there is no load to wait for.
    if (overlay_script_) {
        overlay_script_->deliver_event(dispatch_script);
        return;
    }
    if (view_while_shown_ && !view_while_shown_->wanted()) {
        return;
    }
    if (pending_events_.is_open()) {
        run_script(dispatch_script);
        return;
    }
    pending_events_.send(std::move(dispatch_script));
}

void PageWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* page = static_cast<PageWindow*>(self);
    // A new document replaces the one whose listeners took the events; when it has finished
    // loading, its scripts have run and the held events go to it.
    if (event == WEBKIT_LOAD_STARTED) {
        page->pending_events_.close();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        page->pending_events_.open();
    }
}

void PageWindow::request_focus() {
    // Presenting a hidden window shows it.
    make_view_for_showing();
    GtkWidget* window = window_.get();
    gtk_window_present_with_time(GTK_WINDOW(window), GDK_CURRENT_TIME);
    if (!gtk_widget_get_mapped(window)) {
        focus_pending_ = true;
    }
}

void PageWindow::move_to_output(GdkMonitor* monitor, bool anew) {
    if (canvas_) {
        canvas_->set_moving(true);
    }
    set_layer_output(window(), monitor, anew);
    if (canvas_) {
        canvas_->set_moving(false);
    }
    set_click_through(click_through_);
}

void PageWindow::set_click_through(bool click_through) {
    click_through_ = click_through;
    if (click_through) {
        cairo_region_t* empty = cairo_region_create();
        gtk_widget_input_shape_combine_region(window_.get(), empty);
        cairo_region_destroy(empty);
    } else {
        gtk_widget_input_shape_combine_region(window_.get(), nullptr);
    }
}

gboolean PageWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                       WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<PageWindow*>(self)->answer(value, reply);
    return TRUE;
}

bool PageWindow::from_bundle_page() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri != nullptr && is_bundle_uri(uri);
}

gboolean PageWindow::on_picture_message(WebKitUserContentManager*, JSCValue* value,
                                        WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<PageWindow*>(self)->take_picture(value, reply);
    return TRUE;
}

void PageWindow::take_picture(JSCValue* message, WebKitScriptMessageReply* reply) {
    if (!from_bundle_page()) {
        reply_error(reply, "Zentrivo takes pictures only from its own pages");
        return;
    }
    GCharPtr json_text(jsc_value_to_json(message, 0));
    const Result<OverlayPicture> picture = overlay_picture_from_json(
        json_text ? nlohmann::json::parse(json_text.get(), nullptr, false) : nlohmann::json());
    if (!picture) {
        // The page is the program's own: a picture it cannot draw is a fault worth reporting.
        std::fprintf(stderr, "Zentrivo: %s\n", picture.error().c_str());
        reply_error(reply, picture.error());
        return;
    }
    canvas_->show_picture(*picture);
    reply_null(message, reply);
}

void PageWindow::show_picture(std::string_view picture_json) {
    const Result<OverlayPicture> picture =
        overlay_picture_from_json(nlohmann::json::parse(picture_json, nullptr, false));
    if (!picture) {
        // The script is the program's own: a picture it cannot draw is a fault worth reporting.
        std::fprintf(stderr, "Zentrivo: %s\n", picture.error().c_str());
        return;
    }
    canvas_->show_picture(*picture);
}

void PageWindow::answer(JSCValue* message, WebKitScriptMessageReply* reply) {
    if (!from_bundle_page()) {
        reply_error(reply, "Zentrivo takes commands only from its own pages");
        return;
    }
    GCharPtr json_text(jsc_value_to_json(message, 0));
    const std::optional<nlohmann::ordered_json> answer = answer_page_message(
        json_text ? json_text.get() : "", label_,
        [this](std::string_view command, const nlohmann::json& args, std::string_view window) {
            return events_.on_page_command(window, command, args);
        });
    if (!answer) {
        reply_error(reply, "A command message needs a command name and an argument object");
        return;
    }
    // WebKit settles the page's call itself: the reply's value or its error text.
    if (!(*answer)["ok"].get<bool>()) {
        const nlohmann::ordered_json& error = (*answer)["error"];
        reply_error(reply,
                    error.is_string() ? error.get<std::string>() : serialise_page_message(error));
        return;
    }
    const std::string value_json = serialise_page_message((*answer)["value"]);
    GObjectPtr<JSCValue> value(
        jsc_value_new_from_json(jsc_value_get_context(message), value_json.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
}

gboolean PageWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
        is_bundle_uri(uri)) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

GtkWidget* PageWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

gboolean PageWindow::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                           gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean PageWindow::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                     WebKitHitTestResult*, gpointer) {
    return TRUE;
}

gboolean PageWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* page = static_cast<PageWindow*>(self);
    return page->events_.on_close_request(page->label_) ? FALSE : TRUE;
}

void PageWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* page = static_cast<PageWindow*>(self);
    if (!page->destroyed_) {
        page->destroyed_ = true;
        page->events_.on_window_destroyed(page->label_);
    }
}

gboolean PageWindow::on_map(GtkWidget* widget, GdkEvent*, gpointer self) {
    auto* page = static_cast<PageWindow*>(self);
    if (page->focus_pending_) {
        page->focus_pending_ = false;
        if (GdkWindow* native = gtk_widget_get_window(widget)) {
            gdk_window_focus(native, GDK_CURRENT_TIME);
        }
    }
    return FALSE;
}

} // namespace zentrivo::linux_desktop
