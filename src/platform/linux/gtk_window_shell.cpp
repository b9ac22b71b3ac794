#include "platform/linux/gtk_window_shell.h"

#include "platform/linux/x11_api.h"

#include <algorithm>

#include "platform/linux/bundle_scheme.h"
#include "platform/linux/gdk_images.h"
#include "platform/linux/page_bridge.h"
#include "platform/linux/x11_monitors.h"

namespace zentrivo::linux_desktop {
namespace {

Display* gdk_xdisplay() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

void set_default_icon(std::span<const std::uint8_t> rgba) {
    constexpr int side = 32;
    if (rgba.size() != side * side * 4) {
        return;
    }
    Image icon{side, side, {rgba.begin(), rgba.end()}};
    const GObjectPtr<GdkPixbuf> pixbuf = image_to_pixbuf(icon);
    gtk_window_set_default_icon(pixbuf.get());
}

// Only a key press moves the overlay page between levels; a release leaves its picture as it
// was, so a transparent window needs no new drawing for it.
bool may_change_picture(std::string_view event, std::string_view payload_json) {
    if (event != "overlay-key") {
        return true;
    }
    const nlohmann::json payload = nlohmann::json::parse(payload_json, nullptr, false);
    return !payload.is_object() || !payload.contains("down") || payload["down"] != false;
}

} // namespace

GtkWindowShell::~GtkWindowShell() {
    windows_.clear();
}

Status GtkWindowShell::start(const ShellConfig& config, CommandHandler on_command,
                             std::function<void(int)> on_exit) {
    on_command_ = std::move(on_command);
    on_exit_ = std::move(on_exit);
    context_ = webkit_web_context_get_default();
    register_bundle_scheme(context_, config.serve_page_asset);
    set_default_icon(config.default_window_icon_rgba);
    for (const WindowDefinition& definition : config.windows) {
        if (Status created = create_window(definition); !created) {
            return created;
        }
    }
    return success();
}

PageWindow* GtkWindowShell::find(std::string_view label) {
    // The windows are created and dropped on the main thread, so only it may look them up;
    // other threads hand their work over with post_to_main.
    g_return_val_if_fail(queue_.on_main_thread(), nullptr);
    const auto found = windows_.find(label);
    if (found == windows_.end() || !found->second->alive()) {
        return nullptr;
    }
    return found->second.get();
}

Result<PageWindow*> GtkWindowShell::require(std::string_view label) {
    if (PageWindow* window = find(label)) {
        return window;
    }
    return failure("window not found: " + std::string(label));
}

void GtkWindowShell::set_visible_state(std::string_view label, bool visible) {
    std::lock_guard lock(visibility_mutex_);
    visible_[std::string(label)] = visible;
}

int GtkWindowShell::scale() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_monitor(display, 0) : nullptr;
    return monitor != nullptr ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

GtkWindow* GtkWindowShell::native_window(std::string_view label) {
    PageWindow* window = find(label);
    return window != nullptr ? window->window() : nullptr;
}

bool GtkWindowShell::has_window(std::string_view label) {
    return find(label) != nullptr;
}

Status GtkWindowShell::create_window(const WindowDefinition& definition) {
    if (find(definition.label) != nullptr) {
        return failure("a window labelled " + definition.label + " already exists");
    }
    if (context_ == nullptr) {
        return failure("the window shell has not started");
    }
    windows_.erase(definition.label);
    // Both pages come from the same bundle: one web process serves them all.
    WebKitWebView* related = nullptr;
    for (const auto& [label, existing] : windows_) {
        if (existing->alive()) {
            related = existing->view();
            break;
        }
    }
    auto window = std::make_unique<PageWindow>(definition, context_, related, page_notice_, *this);
    PageWindow* page = window.get();
    windows_.emplace(definition.label, std::move(window));
    set_visible_state(definition.label, false);
    if (definition.visible) {
        gtk_widget_show(GTK_WIDGET(page->window()));
        set_visible_state(definition.label, true);
        if (definition.focused && definition.focusable) {
            page->request_focus();
        }
    }
    return success();
}

Status GtkWindowShell::show(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    gtk_widget_show(GTK_WIDGET((*window)->window()));
    set_visible_state(label, true);
    return success();
}

Status GtkWindowShell::hide(std::string_view label) {
    if (!queue_.on_main_thread()) {
        post_to_main([this, name = std::string(label)] { (void)hide(name); });
        return success();
    }
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    gtk_widget_hide(GTK_WIDGET((*window)->window()));
    set_visible_state(label, false);
    return success();
}

Status GtkWindowShell::unminimize(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    gtk_window_deiconify((*window)->window());
    return success();
}

Status GtkWindowShell::set_focus(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    (*window)->request_focus();
    set_visible_state(label, true);
    return success();
}

Status GtkWindowShell::set_icon(std::string_view label, const Image& icon) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    const GObjectPtr<GdkPixbuf> pixbuf = image_to_pixbuf(icon);
    if (pixbuf == nullptr) {
        return failure("the window icon is not a picture");
    }
    gtk_window_set_icon((*window)->window(), pixbuf.get());
    return success();
}

Result<bool> GtkWindowShell::is_visible(std::string_view label) {
    std::lock_guard lock(visibility_mutex_);
    const auto found = visible_.find(label);
    if (found == visible_.end()) {
        return failure("window not found: " + std::string(label));
    }
    return found->second;
}

Status GtkWindowShell::set_focusable(std::string_view label, bool focusable) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    gtk_window_set_accept_focus((*window)->window(), focusable);
    gtk_window_set_focus_on_map((*window)->window(), focusable);
    return success();
}

Status GtkWindowShell::set_ignore_cursor_events(std::string_view label, bool ignore) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    (*window)->set_click_through(ignore);
    return success();
}

Status GtkWindowShell::raise_topmost_without_activation(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    GtkWindow* gtk_window = (*window)->window();
    gtk_window_set_keep_above(gtk_window, TRUE);
    // A popup window has no window manager to keep it on top: it is raised at every show.
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(gtk_window))) {
        gdk_window_raise(native);
    }
    return success();
}

Status GtkWindowShell::disable_transitions(std::string_view label) {
    // X windows have no show or hide animation of their own to switch off.
    return require(label).status();
}

Result<Point> GtkWindowShell::outer_position(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    int x = 0, y = 0;
    gtk_window_get_position((*window)->window(), &x, &y);
    return Point{x * scale(), y * scale()};
}

Result<Size> GtkWindowShell::inner_size(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    int width = 0, height = 0;
    gtk_window_get_size((*window)->window(), &width, &height);
    return Size{static_cast<std::uint32_t>(width * scale()),
                static_cast<std::uint32_t>(height * scale())};
}

Status GtkWindowShell::set_position(std::string_view label, Point position) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    gtk_window_move((*window)->window(), position.x / scale(), position.y / scale());
    return success();
}

Status GtkWindowShell::set_size(std::string_view label, Size size) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    const auto logical = [this](std::uint32_t pixels) {
        return std::max(1, static_cast<int>(std::min<std::uint32_t>(pixels, 32767)) / scale());
    };
    gtk_window_resize((*window)->window(), logical(size.width), logical(size.height));
    return success();
}

void GtkWindowShell::set_close_handler(std::string_view label,
                                       std::function<CloseDecision()> handler) {
    close_handlers_[std::string(label)] = std::move(handler);
}

Result<PointF> GtkWindowShell::cursor_position() {
    return query_pointer(gdk_xdisplay());
}

Result<std::optional<Monitor>> GtkWindowShell::monitor_from_point(PointF point) {
    return monitor_containing(query_monitors(gdk_xdisplay()).monitors, point);
}

Result<std::optional<Monitor>> GtkWindowShell::primary_monitor() {
    return primary_monitor_of(query_monitors(gdk_xdisplay()));
}

Result<std::vector<Monitor>> GtkWindowShell::available_monitors() {
    return query_monitors(gdk_xdisplay()).monitors;
}

Status GtkWindowShell::emit(std::string_view event, std::string_view payload_json) {
    Result<std::string> script = event_dispatch_script(event, payload_json);
    if (!script) {
        return script.status();
    }
    const bool repaint = may_change_picture(event, payload_json);
    post_to_main([this, text = std::move(script).value(), repaint] {
        for (auto& [label, window] : windows_) {
            window->deliver_event(text, repaint);
        }
    });
    return success();
}

void GtkWindowShell::post_to_main(std::function<void()> task) {
    queue_.post(std::move(task));
}

void GtkWindowShell::request_exit(int code) {
    if (!queue_.on_main_thread()) {
        post_to_main([this, code] { request_exit(code); });
        return;
    }
    if (on_exit_) {
        on_exit_(code);
    }
}

std::optional<CommandReply> GtkWindowShell::on_page_command(std::string_view label,
                                                            std::string_view command,
                                                            const nlohmann::json& args) {
    if (!on_command_) {
        return std::nullopt;
    }
    return on_command_(command, args, label);
}

bool GtkWindowShell::on_close_request(std::string_view label) {
    const auto found = close_handlers_.find(label);
    if (found == close_handlers_.end() || !found->second) {
        return true;
    }
    // Copied: the handler may replace itself.
    const std::function<CloseDecision()> handler = found->second;
    return handler() == CloseDecision::allow;
}

void GtkWindowShell::on_window_destroyed(std::string_view label) {
    set_visible_state(label, false);
    close_handlers_.erase(std::string(label));
    // The window object is dropped later: this runs inside one of its own signal handlers.
    post_to_main([this, name = std::string(label)] {
        const auto found = windows_.find(name);
        if (found != windows_.end() && !found->second->alive()) {
            windows_.erase(found);
        }
        {
            std::lock_guard lock(visibility_mutex_);
            if (find(name) == nullptr) {
                visible_.erase(name);
            }
        }
        const bool any_left = std::any_of(windows_.begin(), windows_.end(),
                                          [](const auto& entry) { return entry.second->alive(); });
        if (!any_left) {
            request_exit(0);
        }
    });
}

} // namespace zentrivo::linux_desktop
